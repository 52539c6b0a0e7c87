// The command-group registry: command groups in order, unique by name, behind one lock.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "config/settings.hpp"
#include "shell/command_group.hpp"

namespace vantorel {

class CommandRegistry {
 public:
  // The registry rule: a group with the same name is removed first, then the group is appended
  // at the end. Its set-up does not run here.
  void add(CommandGroup group);

  // Registration while the application exists: runs the group's set-up at once with its
  // configuration value and adds the group only when the set-up succeeds.
  Result<void> register_group(CommandGroup group, CommandContext& shell,
                              const SettingsRecord& settings);

  // Runs, in registry order, the set-up of every group whose set-up has not run yet, with its
  // configuration value. Stops at the first failure.
  Result<void> initialize_all(CommandContext& shell, const SettingsRecord& settings);

  // Calls `visit` for every group in registry order. The lock is held throughout, as the
  // hooks of one dispatch must see one registry; it is recursive, and the visit walks a copy
  // of the list, so a hook may register a group without deadlock or invalidated iteration.
  void for_each(const std::function<void(const CommandGroup&)>& visit) const;

  std::vector<std::string> names() const;

  // The command handler of the group with that name; empty when there is no such group or it
  // takes no commands. Commands run outside the registry's lock.
  CommandHandler command_handler(const std::string& name) const;

 private:
  void add_locked(std::shared_ptr<CommandGroup> group);

  mutable std::recursive_mutex mutex_;
  std::vector<std::shared_ptr<CommandGroup>> groups_;
};

}  // namespace vantorel
