/*
 * Reads monitors and the pointer from GDK's default display afresh on each call, keeping nothing
 * between calls. GDK answers in logical points: screen_monitors and pointer_position multiply by a
 * monitor's integer scale to give pixels, while opening_monitor keeps the points and passes the
 * scale beside them. Without a display the result is an empty list or nullopt, so callers have to
 * expect both.
 */
#include "desktop_gtk/monitors.hpp"

#include <gtk/gtk.h>
#ifdef GDK_WINDOWING_WAYLAND
#include <gdk/gdkwayland.h>
#endif

#include <cstdint>

namespace vantorel::gtk {
namespace {

// GDK's rectangles are in logical points; the monitor's scale turns them into pixels.
desktop::PixelRect pixel_rect(const GdkRectangle& r, int scale) {
  // Each value is widened before the multiplication, so the product is formed in 64 bits. At scale
  // 2, a monitor at x 1920 that is 1280 wide becomes x 3840, width 2560.
  return {
      {static_cast<std::int64_t>(r.x) * scale, static_cast<std::int64_t>(r.y) * scale},
      {static_cast<std::int64_t>(r.width) * scale, static_cast<std::int64_t>(r.height) * scale}};
}

bool compositor_places_windows(GdkDisplay* display) {
#ifdef GDK_WINDOWING_WAYLAND
  // Asked of the display at run time, because a GDK built with Wayland support can also be running
  // on X11.
  return GDK_IS_WAYLAND_DISPLAY(display);
#else
  (void)display;
  return false;
#endif
}

// Null when the display has no seat or the seat no pointer; opening_monitor then falls back to the
// primary monitor.
GdkMonitor* pointer_monitor(GdkDisplay* display) {
  GdkSeat* seat = gdk_display_get_default_seat(display);
  GdkDevice* pointer = seat != nullptr ? gdk_seat_get_pointer(seat) : nullptr;
  if (pointer == nullptr)
    return nullptr;
  int x = 0;
  int y = 0;
  gdk_device_get_position(pointer, nullptr, &x, &y);
  return gdk_display_get_monitor_at_point(display, x, y);
}

// The monitor with the smallest work area: a window that fits it fits every monitor.
GdkMonitor* smallest_monitor(GdkDisplay* display) {
  GdkMonitor* smallest = nullptr;
  long smallest_area = 0;
  for (int i = 0; i < gdk_display_get_n_monitors(display); ++i) {
    GdkMonitor* monitor = gdk_display_get_monitor(display, i);
    GdkRectangle area{};
    gdk_monitor_get_workarea(monitor, &area);
    const long size = static_cast<long>(area.width) * area.height;
    // The null test lets the first monitor in, as no area is below the starting 0. The strict
    // comparison keeps the earlier of two equal areas, and with no monitors the result stays null.
    if (smallest == nullptr || size < smallest_area) {
      smallest = monitor;
      smallest_area = size;
    }
  }
  return smallest;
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
    // GDK may not know the model, and a std::string must not be built from null.
    m.name = model != nullptr ? model : "";
    m.area = pixel_rect(geometry, scale);
    m.work_area = pixel_rect(work_area, scale);
    m.scale_factor = scale;
    m.primary = gdk_monitor_is_primary(monitor) != FALSE;
    monitors.push_back(std::move(m));
  }
  return monitors;
}

std::optional<desktop::MonitorInfo> opening_monitor() {
  GdkDisplay* display = gdk_display_get_default();
  if (display == nullptr)
    return std::nullopt;
  // Under Wayland no client knows where the pointer is or where its window will go: the
  // compositor chooses the monitor, so the window is made to fit the smallest.
  GdkMonitor* monitor =
      compositor_places_windows(display) ? smallest_monitor(display) : pointer_monitor(display);
  // Each fallback runs only while no monitor has been found, so their order is the order of
  // preference.
  if (monitor == nullptr)
    monitor = gdk_display_get_primary_monitor(display);
  // X servers without a primary output (Xvfb among them) still have a first monitor.
  if (monitor == nullptr && gdk_display_get_n_monitors(display) > 0)
    monitor = gdk_display_get_monitor(display, 0);
  if (monitor == nullptr)
    return std::nullopt;
  GdkRectangle area{};
  gdk_monitor_get_workarea(monitor, &area);
  // The work area stays unscaled here, unlike in screen_monitors: multiplying it as well would
  // apply the scale twice for a caller that uses both.
  return desktop::MonitorInfo{
      desktop::LogicalRect{static_cast<double>(area.x), static_cast<double>(area.y),
                           static_cast<double>(area.width), static_cast<double>(area.height)},
      static_cast<double>(gdk_monitor_get_scale_factor(monitor)),
      static_cast<double>(solid_frame_width(gdk_display_get_default_screen(display)))};
}

int solid_frame_width(GdkScreen* screen) {
  return gdk_screen_is_composited(screen) != FALSE ? 0 : kSolidFrame;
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
  // The point is scaled by the monitor it lies on, matching that monitor's pixel_rect: (700, 300)
  // at scale 2 gives (1400, 600). Without a monitor the point passes through unchanged.
  const int scale = monitor != nullptr ? gdk_monitor_get_scale_factor(monitor) : 1;
  return desktop::PixelPoint{static_cast<std::int64_t>(x) * scale,
                             static_cast<std::int64_t>(y) * scale};
}

}  // namespace vantorel::gtk
