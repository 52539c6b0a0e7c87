#include "commands/resources_group.hpp"

#include <memory>
#include <string>

#include "commands/arguments.hpp"
#include "shell/application.hpp"

namespace vantorel {

CommandGroup resources_command_group() {
  CommandGroup group;
  group.name = "resources";
  group.on_command = command_table({
      {"close",
       [](Application& app, const CommandCall& call,
          const Arguments& args) -> Result<nlohmann::json> {
         const auto rid = VANTOREL_TRY(args.required<ResourceId>("rid"));
         std::shared_ptr<Resource> taken;
         if (auto table = app.webview_resources(call.webview_label))
           taken = table->take(rid);
         if (!taken)
           taken = app.resources().take(rid);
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
