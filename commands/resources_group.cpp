#include "commands/resources_group.hpp"

#include <memory>
#include <string>

#include "commands/arguments.hpp"
#include "shell/command_context.hpp"

namespace vantorel {

std::shared_ptr<ResourceTable> table_for(CommandContext& shell, const CommandCall& call) {
  // The web view's table lives with the view; a call that outlived it keeps its objects in the
  // application's table, which lives as long as the application (not owned here).
  if (auto table = shell.webview_resources(call.webview.label()))
    return table;
  return {std::shared_ptr<ResourceTable>(), &shell.resources()};
}

std::shared_ptr<Resource> find_resource(CommandContext& shell, const CommandCall& call,
                                        ResourceId id) {
  if (auto table = shell.webview_resources(call.webview.label())) {
    if (auto found = table->get(id))
      return found;
  }
  return shell.resources().get(id);
}

CommandGroup resources_command_group() {
  CommandGroup group;
  group.name = "resources";
  group.on_command = command_table({
      {"close",
       [](CommandContext& shell, const CommandCall& call,
          const Arguments& args) -> Result<nlohmann::json> {
         const auto rid = VANTOREL_TRY(args.required<ResourceId>("rid"));
         std::shared_ptr<Resource> taken;
         if (auto table = shell.webview_resources(call.webview.label()))
           taken = table->take(rid);
         if (!taken)
           taken = shell.resources().take(rid);
         if (!taken)
           return args.invalid("rid", "no resource has the id " + std::to_string(rid));
         // Released here, outside every table's lock.
         taken.reset();
         return nlohmann::json(nullptr);
       }},
  });
  return group;
}

}  // namespace vantorel
