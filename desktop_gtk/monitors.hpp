// The screen's monitors and the pointer, read from GDK and given in physical pixels.
#pragma once

#include <optional>
#include <vector>

#include <gdk/gdk.h>

#include "desktop/desktop.hpp"

namespace vantorel::gtk {

// Every monitor of the default display, in GDK's order; the primary one is marked.
std::vector<desktop::Monitor> screen_monitors();

// The work area, in logical points, of the monitor a new window opens on: the one under the
// pointer, else the primary one, else the first; none without a display or a monitor.
std::optional<desktop::MonitorInfo> opening_monitor();

// The frame around an overlay window on a screen without a compositor, in logical points on
// each side: the window's resize edges, as wide as GTK's own solid frame.
inline constexpr int kSolidFrame = 5;

// kSolidFrame, or none (0) on a composited screen, where the resize edges are in the window's
// invisible shadow.
int solid_frame_width(GdkScreen* screen);

// Where the default seat's pointer is on the screen; none without a display or a pointer.
std::optional<desktop::PixelPoint> pointer_position();

}  // namespace vantorel::gtk
