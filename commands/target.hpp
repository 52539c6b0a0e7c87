// The window a window or web view command works on: the one its optional `label` argument names,
// else the window of the web view that sent the command.
#pragma once

#include <string>

#include "commands/arguments.hpp"
#include "desktop/desktop.hpp"

namespace vantorel {

struct TargetWindow {
  std::string label;
  desktop::WindowId id;
};

Result<TargetWindow> target_window(CommandContext& shell, const CommandCall& call,
                                   const Arguments& args);

}  // namespace vantorel
