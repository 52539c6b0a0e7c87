// The screens and the pointer, read from AppKit and given as the core counts them: physical
// pixels, with the origin at the top left of the primary screen (AppKit's origin is its bottom
// left, and its unit the point).
#pragma once

#import <AppKit/AppKit.h>

#include <optional>
#include <vector>

#include "desktop/desktop.hpp"

namespace vantorel::mac {

// The height of the primary screen (the one with the menu bar) in points; AppKit's y axis is
// flipped around it.
double primary_screen_height();

// Every screen, the one with the menu bar first and marked primary.
std::vector<desktop::Monitor> screen_monitors();

// The visible frame (without the menu bar and the Dock), in top-left points, of the screen a new
// window opens on: the one under the pointer, else the primary one.
std::optional<desktop::MonitorInfo> opening_screen();

// Where the pointer is, in physical pixels of the screen it is on.
std::optional<desktop::PixelPoint> pointer_position();

// An AppKit rectangle (points, bottom-left origin) as the core's (pixels, top-left origin).
desktop::PixelRect to_pixels(NSRect rect, double scale);

}  // namespace vantorel::mac
