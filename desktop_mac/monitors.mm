#import "desktop_mac/monitors.h"

#include <cmath>

#include "desktop_mac/strings.h"

namespace vantorel::mac {

double primary_screen_height() {
  NSScreen* primary = [[NSScreen screens] firstObject];
  return primary != nil ? primary.frame.size.height : 0;
}

desktop::PixelRect to_pixels(NSRect rect, double scale) {
  const double top = primary_screen_height() - (rect.origin.y + rect.size.height);
  return desktop::PixelRect{
      {std::llround(rect.origin.x * scale), std::llround(top * scale)},
      {std::llround(rect.size.width * scale), std::llround(rect.size.height * scale)}};
}

std::vector<desktop::Monitor> screen_monitors() {
  std::vector<desktop::Monitor> out;
  NSArray<NSScreen*>* screens = [NSScreen screens];
  for (NSUInteger i = 0; i < screens.count; ++i) {
    NSScreen* screen = screens[i];
    const double scale = screen.backingScaleFactor;
    out.push_back(desktop::Monitor{std_string(screen.localizedName), to_pixels(screen.frame, scale),
                                   to_pixels(screen.visibleFrame, scale), scale, i == 0});
  }
  return out;
}

std::optional<desktop::MonitorInfo> opening_screen() {
  NSScreen* chosen = [[NSScreen screens] firstObject];
  const NSPoint pointer = [NSEvent mouseLocation];
  for (NSScreen* screen in [NSScreen screens]) {
    if (NSPointInRect(pointer, screen.frame)) {
      chosen = screen;
      break;
    }
  }
  if (chosen == nil)
    return std::nullopt;
  const NSRect visible = chosen.visibleFrame;
  const double top = primary_screen_height() - (visible.origin.y + visible.size.height);
  // AppKit draws the title bar inside the frame it is given and no edges around it.
  return desktop::MonitorInfo{
      desktop::LogicalRect{visible.origin.x, top, visible.size.width, visible.size.height},
      chosen.backingScaleFactor, 0};
}

std::optional<desktop::PixelPoint> pointer_position() {
  const NSPoint point = [NSEvent mouseLocation];
  for (NSScreen* screen in [NSScreen screens]) {
    if (NSPointInRect(point, screen.frame)) {
      const double scale = screen.backingScaleFactor;
      return desktop::PixelPoint{std::llround(point.x * scale),
                                 std::llround((primary_screen_height() - point.y) * scale)};
    }
  }
  return std::nullopt;
}

}  // namespace vantorel::mac
