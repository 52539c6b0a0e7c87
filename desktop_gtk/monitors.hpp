// The screen's monitors and the pointer, read from GDK and given in physical pixels.
#pragma once

#include <optional>
#include <vector>

#include "desktop/desktop.hpp"

namespace vantorel::gtk {

// Every monitor of the default display, in GDK's order; the primary one is marked.
std::vector<desktop::Monitor> screen_monitors();

// Where the default seat's pointer is on the screen; none without a display or a pointer.
std::optional<desktop::PixelPoint> pointer_position();

}  // namespace vantorel::gtk
