// A window's geometry as the window system sees it: the limits of its size and its place on the
// screen. The settings limit the inner size (the title bar and the page); the window system
// limits the whole window, so the limits it is given carry what GTK keeps around the inner size:
// the solid frame it draws without a compositor, or the margins for the shadow and the resize
// edges with one.
#pragma once

#include <gtk/gtk.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "config/window_settings.hpp"
#include "desktop/desktop.hpp"

namespace vantorel::gtk {

// Logical points, as the settings give them, in GTK's whole points.
inline int whole(double points) {
  return static_cast<int>(std::lround(points));
}

// GTK's points in the physical pixels the core works in.
inline std::int64_t pixels(int points, int scale) {
  return static_cast<std::int64_t>(points) * scale;
}

class WindowGeometry {
 public:
  // Takes the inner size's limits from the settings and gives them to `window`, with the solid
  // frame GTK will draw around it.
  void apply(GtkWindow* window, const WindowSettings& settings);
  // The solid frame GTK draws around the content, in points on each side; 0 when there is none.
  int frame() const { return frame_; }
  // Gives the limits again when what surrounds `inner` (the widget under the title bar) has
  // changed, now that the window is laid out in `allocation`.
  void fit_to_decorations(GtkWindow* window, GtkWidget* inner, const GdkRectangle& allocation);
  // Brings the shown, normal `window` back whole onto a work area of `monitors` when it no
  // longer lies in one (they changed under it): smaller where it must be, its minimum size
  // lowered with it.
  void keep_on_screen(GtkWindow* window, desktop::WindowId id,
                      const std::vector<desktop::Monitor>& monitors);

 private:
  // Gives the window system the limits with what the window has around its inner size.
  void give_hints(GtkWindow* window);

  int frame_ = 0;
  // The inner size's limits in points (G_MAXSHORT: no maximum), and how much the window
  // system's hints add to them.
  GdkGeometry limits_{};
  GdkWindowHints hints_ = static_cast<GdkWindowHints>(0);
  int extra_width_ = 0;
  int extra_height_ = 0;
};

}  // namespace vantorel::gtk
