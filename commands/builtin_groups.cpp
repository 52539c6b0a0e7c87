#include "commands/builtin_groups.hpp"

#include <optional>
#include <string>
#include <utility>

#include "bridge/page_scripts.hpp"
#include "commands/channel_group.hpp"
#include "commands/event_group.hpp"
#include "commands/opener_group.hpp"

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
  groups.push_back(group_without_commands("path", path_group_script()));
  groups.push_back(event_command_group());
  groups.push_back(group_without_commands("window", window_group_script()));
  groups.push_back(group_without_commands("webview", webview_group_script()));
  for (const char* name : {"app", "resources", "image", "menu"})
    groups.push_back(group_without_commands(name, std::nullopt));
  return groups;
}

void add_product_groups(ShellConfig& config) {
  config.groups.push_back(opener_command_group());
  config.builtin_groups = builtin_command_groups();
  config.channel_group = channel_command_group();
}

}  // namespace vantorel
