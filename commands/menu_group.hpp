// The menu command group: pages build menus, submenus and items (kept in the sending web view's
// resource table), pop a menu up over a window, and make one the application menu or a
// window's menu. The reference of every command is in docs/commands.md.
//
// Choosing an item that a page made raises the page event kMenuEvent, with {"id": the item's
// identifier}, to every page that listens for it; a check item flips its mark first.
#pragma once

#include <string_view>

#include "shell/command_group.hpp"

namespace vantorel {

inline constexpr std::string_view kMenuEvent = "vantorel://menu";

CommandGroup menu_command_group();

}  // namespace vantorel
