// A window as the desktop reports it, and what a new one is made with.
#pragma once

#include <optional>
#include <string>

#include "config/window_settings.hpp"
#include "desktop/geometry.hpp"

namespace vantorel::desktop {

// What a window is at the moment it is asked. Positions are on the screen, sizes in physical
// pixels; "inner" is the content area (what the web view fills), "outer" the whole window with
// the frame the window manager or GTK draws around it.
struct WindowState {
  std::string title;
  PixelPoint inner_position, outer_position;
  PixelSize inner_size, outer_size;
  double scale_factor = 1;
  bool visible = false;
  bool focused = false;
  bool maximized = false;
  bool minimized = false;
  bool fullscreen = false;
  bool decorated = true;
  bool resizable = true;
  bool maximizable = true;
  bool minimizable = true;
  bool closable = true;
  bool always_on_top = false;
  bool enabled = true;  // takes input
  Theme theme = Theme::Light;
};

struct WindowOptions {
  WindowSettings settings;
  std::optional<Position> position;  // the placement the core chose, in logical points
};

}  // namespace vantorel::desktop
