/*
 * Collects the built-in command groups by calling one factory for each and returning them by
 * value. No group is kept here, so each call builds a new set; the app group, for one, comes with
 * its own empty listener list.
 */
#include "commands/builtin_groups.hpp"

#include <optional>
#include <string>
#include <utility>

#include "bridge/page_scripts.hpp"
#include "commands/app_group.hpp"
#include "commands/channel_group.hpp"
#include "commands/event_group.hpp"
#include "commands/image_group.hpp"
#include "commands/menu_group.hpp"
#include "commands/opener_group.hpp"
#include "commands/path_group.hpp"
#include "commands/resources_group.hpp"
#include "commands/webview_group.hpp"
#include "commands/window_group.hpp"

namespace vantorel {
std::vector<CommandGroup> builtin_command_groups() {
  std::vector<CommandGroup> groups;
  // The push order is the order the header promises for the registry, so the two must change
  // together.
  groups.push_back(path_command_group());
  groups.push_back(event_command_group());
  groups.push_back(window_command_group());
  groups.push_back(webview_command_group());
  groups.push_back(app_command_group());
  groups.push_back(resources_command_group());
  groups.push_back(image_command_group());
  groups.push_back(menu_command_group());
  groups.push_back(channel_command_group());
  return groups;
}

}  // namespace vantorel
