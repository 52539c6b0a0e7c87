// The resources command group: `close {rid}` releases an object a page made through another
// command (a menu, an image), kept in the sending web view's resource table or, failing that,
// the application's. Answers null; an id in neither table fails. Another web view's or window's
// objects cannot be closed this way.
#pragma once

#include <memory>
#include <string>

#include "commands/arguments.hpp"
#include "shell/command_group.hpp"
#include "shell/resource_table.hpp"

namespace vantorel {

CommandGroup resources_command_group();

// The table a command's new objects go into: the sending web view's, or the application's when
// the web view is gone.
std::shared_ptr<ResourceTable> table_for(CommandContext& shell, const CommandCall& call);

// The object with the id, in the sending web view's table or else the application's; nullptr
// when neither has it.
std::shared_ptr<Resource> find_resource(CommandContext& shell, const CommandCall& call,
                                        ResourceId id);

// The object that the argument `key` names, if it is a T; fails naming what was looked for
// ("no image has the id 7").
template <class T>
Result<std::shared_ptr<T>> resource_argument(CommandContext& shell, const CommandCall& call,
                                             const Arguments& args, const std::string& key,
                                             const std::string& what) {
  const auto id = VANTOREL_TRY(args.required<ResourceId>(key));
  auto found = std::dynamic_pointer_cast<T>(find_resource(shell, call, id));
  if (!found)
    return args.invalid(key, "no " + what + " has the id " + std::to_string(id));
  return found;
}

}  // namespace vantorel
