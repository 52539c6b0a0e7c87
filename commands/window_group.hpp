// The window command group: what a window and the screen's monitors are at the moment they are
// asked, the maximise toggle of a drag region's double click, and window dragging. Every window
// command takes an optional `label` (default: the window of the sending web view). Positions and
// sizes are physical pixels. docs/commands.md has the table.
#pragma once

#include <nlohmann/json.hpp>

#include "desktop/desktop.hpp"
#include "shell/command_group.hpp"

namespace vantorel {

CommandGroup window_command_group();

// The JSON forms the window and web view commands answer with:
//   point   {"x", "y"}
//   size    {"width", "height"}
//   monitor {"name", "position": point, "size": size,
//            "workArea": {"position": point, "size": size}, "scaleFactor", "primary"}
nlohmann::json to_json(const desktop::PixelPoint& point);
nlohmann::json to_json(const desktop::PixelSize& size);
nlohmann::json to_json(const desktop::Monitor& monitor);

}  // namespace vantorel
