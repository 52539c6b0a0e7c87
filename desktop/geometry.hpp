// Rectangles and monitors of the screen, in logical points and in physical pixels.
#pragma once

#include <cstdint>
#include <string>

namespace vantorel::desktop {

struct LogicalRect {
  double x = 0, y = 0, width = 0, height = 0;
};

struct MonitorInfo {
  LogicalRect work_area;    // the monitor's usable area in logical points
  double scale_factor = 1;  // physical pixels per logical point
  // What the desktop draws around a window's content on this screen, on each side, in logical
  // points (the resize edges of a window where no compositor draws its shadow). A window fitted
  // to the work area leaves room for it.
  double frame = 0;
};

// A point and a size in physical pixels of the screen (the logical points of the desktop times
// the scale factor), which is what the window commands report.
struct PixelPoint {
  std::int64_t x = 0, y = 0;
  bool operator==(const PixelPoint&) const = default;
};
struct PixelSize {
  std::int64_t width = 0, height = 0;
  bool operator==(const PixelSize&) const = default;
};
struct PixelRect {
  PixelPoint position;
  PixelSize size;
  bool operator==(const PixelRect&) const = default;
  bool contains(PixelPoint p) const {
    return p.x >= position.x && p.y >= position.y && p.x < position.x + size.width &&
           p.y < position.y + size.height;
  }
};

// One monitor of the screen, in physical pixels.
struct Monitor {
  std::string name;  // the connector's or model's name; may be empty
  PixelRect area;
  PixelRect work_area;  // the area without panels and docks
  double scale_factor = 1;
  bool primary = false;
  bool operator==(const Monitor&) const = default;
};

}  // namespace vantorel::desktop
