#include "desktop_gtk/monitors.hpp"

#include <gtk/gtk.h>

#include <cstdint>

namespace vantorel::gtk {
namespace {

// GDK's rectangles are in logical points; the monitor's scale turns them into pixels.
desktop::PixelRect pixel_rect(const GdkRectangle& r, int scale) {
  return {
      {static_cast<std::int64_t>(r.x) * scale, static_cast<std::int64_t>(r.y) * scale},
      {static_cast<std::int64_t>(r.width) * scale, static_cast<std::int64_t>(r.height) * scale}};
}

}  // namespace

std::vector<desktop::Monitor> screen_monitors() {
  std::vector<desktop::Monitor> monitors;
  GdkDisplay* display = gdk_display_get_default();
  if (display == nullptr)
    return monitors;
  const int count = gdk_display_get_n_monitors(display);
  for (int i = 0; i < count; ++i) {
    GdkMonitor* monitor = gdk_display_get_monitor(display, i);
    if (monitor == nullptr)
      continue;
    const int scale = gdk_monitor_get_scale_factor(monitor);
    GdkRectangle geometry{};
    GdkRectangle work_area{};
    gdk_monitor_get_geometry(monitor, &geometry);
    gdk_monitor_get_workarea(monitor, &work_area);
    desktop::Monitor m;
    const char* model = gdk_monitor_get_model(monitor);
    m.name = model != nullptr ? model : "";
    m.area = pixel_rect(geometry, scale);
    m.work_area = pixel_rect(work_area, scale);
    m.scale_factor = scale;
    m.primary = gdk_monitor_is_primary(monitor) != FALSE;
    monitors.push_back(std::move(m));
  }
  return monitors;
}

std::optional<desktop::PixelPoint> pointer_position() {
  GdkDisplay* display = gdk_display_get_default();
  GdkSeat* seat = display != nullptr ? gdk_display_get_default_seat(display) : nullptr;
  GdkDevice* pointer = seat != nullptr ? gdk_seat_get_pointer(seat) : nullptr;
  if (pointer == nullptr)
    return std::nullopt;
  int x = 0;
  int y = 0;
  gdk_device_get_position(pointer, nullptr, &x, &y);
  GdkMonitor* monitor = gdk_display_get_monitor_at_point(display, x, y);
  const int scale = monitor != nullptr ? gdk_monitor_get_scale_factor(monitor) : 1;
  return desktop::PixelPoint{static_cast<std::int64_t>(x) * scale,
                             static_cast<std::int64_t>(y) * scale};
}

}  // namespace vantorel::gtk
