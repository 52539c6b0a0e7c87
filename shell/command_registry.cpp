/*
 * Keeps the command groups in order, one per name, and runs their set-up hooks. register_group
 * sets a group up before listing it, while groups listed through add wait for initialize_all.
 * Walks that call into groups go over a copy of the list, so a hook may add or replace groups
 * meanwhile.
 */
#include "shell/command_registry.hpp"

#include <algorithm>
#include <exception>
#include <utility>

namespace vantorel {
namespace {

// Takes the set-up hook out of the group and runs it, so that it never runs twice.
Result<void> run_setup(CommandGroup& group, CommandContext& shell, const SettingsRecord& settings) {
  // The hook is gone even if it fails, so a later initialize_all counts the group as done.
  auto setup = std::exchange(group.setup, nullptr);
  if (!setup)
    return {};
  Result<void> done;
  try {
    // A thrown std::exception becomes a failure with the same prefix as a returned one.
    done = setup(shell, settings.plugin_config(group.name));
  } catch (const std::exception& e) {
    done = fail(e.what());
  }
  if (!done)
    return fail("failed to initialize plugin `" + group.name + "`: " + done.error().message);
  return {};
}

}  // namespace

void CommandRegistry::add_shared(std::shared_ptr<CommandGroup> group) {
  // A newcomer replaces its namesake and goes last: adding a to [a, b] gives [b, a].
  std::erase_if(groups_, [&](const auto& g) { return g->name == group->name; });
  groups_.push_back(std::move(group));
}

void CommandRegistry::add(CommandGroup group) {
  add_shared(std::make_shared<CommandGroup>(std::move(group)));
}

Result<void> CommandRegistry::register_group(CommandGroup group, CommandContext& shell,
                                             const SettingsRecord& settings) {
  auto shared = std::make_shared<CommandGroup>(std::move(group));
  if (auto done = run_setup(*shared, shell, settings); !done)
    return done;
  add_shared(std::move(shared));
  return {};
}

Result<void> CommandRegistry::initialize_all(CommandContext& shell,
                                             const SettingsRecord& settings) {
  // Groups added by a hook are not visited here. The first failure ends the loop, leaving later
  // groups without set-up.
  const auto snapshot = groups_;
  for (const auto& group : snapshot) {
    if (auto done = run_setup(*group, shell, settings); !done)
      return done;
  }
  return {};
}

void CommandRegistry::for_each(const std::function<void(const CommandGroup&)>& visit) const {
  const auto snapshot = groups_;
  for (const auto& group : snapshot)
    visit(*group);
}

std::vector<std::string> CommandRegistry::names() const {
  std::vector<std::string> names;
  for (const auto& group : groups_)
    names.push_back(group->name);
  return names;
}

CommandHandler CommandRegistry::command_handler(const std::string& name) const {
  for (const auto& group : groups_) {
    // Returned by value, so the handler stays callable if its group is replaced while it runs.
    if (group->name == name)
      return group->on_command;
  }
  return {};
}

}  // namespace vantorel
