// The built-in command groups, in the order they enter the registry at start-up.
#pragma once

#include <vector>

#include "shell/command_group.hpp"

namespace vantorel {

// path, event, window, webview, app, resources, image, menu, channel, in this order.
std::vector<CommandGroup> builtin_command_groups();

}  // namespace vantorel
