// The product's command groups and where each enters the shell: the URL opener among the
// builder's groups (so it stands first in the registry), the built-in groups in their fixed
// order, and the channel group after the state slots are in place.
#pragma once

#include <vector>

#include "commands/opener_group.hpp"
#include "shell/command_group.hpp"
#include "shell/run_shell.hpp"

namespace vantorel {

// path, event, window, webview, app, resources, image, menu, in this order. Groups whose
// commands are still to come (image, menu) take none yet: their requests are answered as not found.
std::vector<CommandGroup> builtin_command_groups();

// Puts the product's groups into the configuration.
void add_product_groups(ShellConfig& config);

}  // namespace vantorel
