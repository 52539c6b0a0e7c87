// Where a window may be on the screen, the same on every desktop: a window's whole frame lies in
// the work area of one monitor. When the monitors change (one unplugged, a smaller resolution,
// a new scale) or a window manager restores an old place, a window outside every work area is
// brought back whole onto the monitor it overlaps most, made smaller where the work area is.
#pragma once

#include <optional>
#include <vector>

#include "desktop/desktop.hpp"

namespace vantorel::desktop {

// The work area that holds all of `frame`; none when no monitor's does.
std::optional<PixelRect> work_area_holding(const PixelRect& frame,
                                           const std::vector<Monitor>& monitors);

// Where `frame` must go to lie wholly in a work area, in the same pixels; none when it already
// does or there is no monitor. The target is the work area it overlaps most (the primary
// monitor's when it overlaps none); the frame keeps its size where it fits and its place where it
// can, and is pulled in from the edges it crosses.
std::optional<PixelRect> bring_on_screen(const PixelRect& frame,
                                         const std::vector<Monitor>& monitors);

}  // namespace vantorel::desktop
