#include "commands/builtin_groups.hpp"

#include <optional>
#include <string>
#include <utility>

#include "bridge/page_scripts.hpp"
#include "commands/app_group.hpp"
#include "commands/channel_group.hpp"
#include "commands/event_group.hpp"
#include "commands/opener_group.hpp"
#include "commands/path_group.hpp"
#include "commands/resources_group.hpp"
#include "commands/webview_group.hpp"
#include "commands/window_group.hpp"

namespace vantorel {
namespace {

CommandGroup group_without_commands(std::string name, std::optional<std::string> page_script) {
  CommandGroup group;
  group.name = std::move(name);
  group.page_script = std::move(page_script);
  return group;
}

}  // namespace

std::vector<CommandGroup> builtin_command_groups() {
  std::vector<CommandGroup> groups;
  groups.push_back(path_command_group());
  groups.push_back(event_command_group());
  groups.push_back(window_command_group());
  groups.push_back(webview_command_group());
  groups.push_back(app_command_group());
  groups.push_back(resources_command_group());
  for (const char* name : {"image", "menu"})
    groups.push_back(group_without_commands(name, std::nullopt));
  return groups;
}

void add_product_groups(ShellConfig& config) {
  config.groups.push_back(opener_command_group());
  config.builtin_groups = builtin_command_groups();
  config.channel_group = channel_command_group();
}

}  // namespace vantorel
