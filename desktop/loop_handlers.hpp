// What the desktop reports to the core while its loop runs.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "config/window_settings.hpp"
#include "desktop/ids.hpp"

namespace vantorel::desktop {

enum class DragKind { Enter, Over, Drop, Leave };

struct DragEvent {
  DragKind kind = DragKind::Enter;
  std::vector<std::string> paths;  // Enter and Drop
  Position position;               // web view coordinates, origin top left
};

// What the desktop reports to the core while its loop runs. All are called on the main thread.
struct LoopHandlers {
  std::function<void()> on_ready;  // first loop iteration
  // The user (or the desktop) asks to close a window. The core answers; on true the desktop
  // destroys the window, which is reported through on_destroyed.
  std::function<bool(WindowId)> on_close_requested;
  std::function<void(WindowId)> on_destroyed;
  std::function<void(WindowId, const DragEvent&)> on_drag;
  // The desktop terminates the application (Quit, session end, signals). No close request and
  // no exit request follow; the core delivers the exit and asks the loop to stop.
  std::function<void()> on_terminate;
  // The desktop's network became available again.
  std::function<void()> on_network_available;
  // A second launch activated this instance.
  std::function<void(bool has_visible_windows)> on_reopen;
  // A menu item that the desktop does not carry out by itself was chosen: About, and the items
  // that pages make. Carries the item's identifier.
  std::function<void(const std::string& item_id)> on_menu_item;
};

}  // namespace vantorel::desktop
