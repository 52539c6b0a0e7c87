// The command-group registry: command groups in order, unique by name. Main thread only, as are
// the groups' hooks it calls.
#pragma once

#include <functional>
#include <memory>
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

  // Calls `visit` for every group in registry order. The visit walks a copy of the list, so the
  // hooks of one dispatch all see one registry, and a hook may register a group without
  // invalidating the walk.
  void for_each(const std::function<void(const CommandGroup&)>& visit) const;

  std::vector<std::string> names() const;

  // The command handler of the group with that name; empty when there is no such group or it
  // takes no commands.
  CommandHandler command_handler(const std::string& name) const;

 private:
  void add_shared(std::shared_ptr<CommandGroup> group);

  std::vector<std::shared_ptr<CommandGroup>> groups_;
};

}  // namespace vantorel
