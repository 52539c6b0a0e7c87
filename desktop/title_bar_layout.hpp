// How a title bar the shell draws itself is laid out, decided once for every desktop that draws
// one: which window buttons the settings allow, in which order and on which side, and where the
// floating group of an "overlay" title bar sits in the corner a panel leaves free for the window
// buttons. The desktop turns both into its widgets.
#pragma once

#include <string>

#include "config/window_settings.hpp"

namespace vantorel::desktop {

// The corner a panel leaves free for the window buttons is 80 x 28 points; what else the shell
// floats over the page keeps clear of it. By default the floating group fills it: its buttons
// start 5 points from the left and 6 from the top, and around them the group keeps a strip that
// drags the window, 2 points to their right and 6 below.
inline constexpr int kControlsCornerWidth = 80;
inline constexpr int kButtonsLeft = 5;
inline constexpr int kButtonsTop = 6;
inline constexpr int kGroupPaddingRight = 2;
inline constexpr int kGroupPaddingBottom = 6;

// The window buttons the settings allow, as a layout "left:right" of comma-separated names
// (close, minimize, maximize, and menu for the application menu), the form GTK's header bar
// reads. The floating group puts them on the left, close first, as in a title bar laid out
// "close,minimize,maximize:"; the menu button follows them. A normal title bar keeps the usual
// right-hand buttons after the menu. Maximising needs a window that may be resized.
std::string decoration_layout(const WindowSettings& settings);

// Widths on each side of a box, in points.
struct Insets {
  int top = 0;
  int right = 0;
  int bottom = 0;
  int left = 0;
  bool operator==(const Insets&) const = default;
};

// Where the floating group sits. Its buttons begin at trafficLightPosition from the window's
// top left (by default kButtonsLeft and kButtonsTop points in); around them the group keeps a
// strip that drags the window, which the window's edges cut short when the buttons are set
// close to them.
struct GroupPlacement {
  int margin_left = 0;  // from the window's left edge to the group
  int margin_top = 0;   // from the window's top edge to the group
  Insets padding;       // from the group's edges to its buttons
  bool operator==(const GroupPlacement&) const = default;
};

GroupPlacement group_placement(const WindowSettings& settings);

}  // namespace vantorel::desktop
