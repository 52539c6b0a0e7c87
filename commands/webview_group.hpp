// The webview command group: the web views, where each sits in its window and how large it is,
// the engine's inspector, printing and zoom. Every command but get_all_webviews takes an
// optional `label` (default: the sending web view); on this desktop each window holds one web
// view under the window's label. docs/commands.md has the table.
#pragma once

#include "shell/command_group.hpp"

namespace vantorel {

CommandGroup webview_command_group();

}  // namespace vantorel
