#include "desktop_gtk/window_geometry.hpp"

#include <algorithm>
#include <string>

#include "base/log.hpp"
#include "desktop/placement.hpp"
#include "desktop_gtk/monitors.hpp"

namespace vantorel::gtk {
namespace {

// The solid frame's width when GTK will draw one around this window: an overlay window on a
// screen without a compositor. A composited screen gets no solid frame, so nothing is added.
int solid_frame(GtkWindow* window, const WindowSettings& s) {
  if (s.title_bar_style != TitleBarStyle::Overlay || !s.decorations)
    return 0;
  return solid_frame_width(gtk_widget_get_screen(GTK_WIDGET(window)));
}

}  // namespace

// The limits are of the inner size, as the settings give them.
void WindowGeometry::apply(GtkWindow* window, const WindowSettings& s) {
  frame_ = solid_frame(window, s);
  extra_width_ = extra_height_ = 2 * frame_;
  int hints = 0;
  if (s.min_width || s.min_height) {
    limits_.min_width = s.min_width ? whole(*s.min_width) : 1;
    limits_.min_height = s.min_height ? whole(*s.min_height) : 1;
    hints |= GDK_HINT_MIN_SIZE;
  }
  if (s.max_width || s.max_height) {
    limits_.max_width = s.max_width ? whole(*s.max_width) : G_MAXSHORT;
    limits_.max_height = s.max_height ? whole(*s.max_height) : G_MAXSHORT;
    hints |= GDK_HINT_MAX_SIZE;
  }
  hints_ = static_cast<GdkWindowHints>(hints);
  give_hints(window);
}

// The window system applies its hints to the whole window, so they carry what the window has
// around the inner size: the solid frame on both sides, or on a composited screen the margins
// GTK keeps around a client-side decorated window for its shadow and resize edges.
void WindowGeometry::give_hints(GtkWindow* window) {
  if (hints_ == 0)
    return;
  GdkGeometry whole_window = limits_;
  whole_window.min_width += extra_width_;
  whole_window.min_height += extra_height_;
  if (whole_window.max_width != G_MAXSHORT)
    whole_window.max_width += extra_width_;
  if (whole_window.max_height != G_MAXSHORT)
    whole_window.max_height += extra_height_;
  gtk_window_set_geometry_hints(window, nullptr, &whole_window, hints_);
}

// GTK gives the window system the hints for the whole window, and how much of it lies around
// the inner size (the title bar and page) is known only once GTK has laid the window out: a
// solid frame without a compositor, margins for the shadow and the resize edges with one (which
// GTK's Wayland backend takes off the hints again), nothing when full screen or maximised.
void WindowGeometry::fit_to_decorations(GtkWindow* window, GtkWidget* inner,
                                        const GdkRectangle& allocation) {
  GtkAllocation content{};
  gtk_widget_get_allocation(inner, &content);
  int inner_height = content.height;
  GtkWidget* bar = gtk_window_get_titlebar(window);
  if (bar != nullptr && gtk_widget_get_visible(bar)) {
    GtkAllocation bar_allocation{};
    gtk_widget_get_allocation(bar, &bar_allocation);
    inner_height += bar_allocation.height;
  }
  const int width = allocation.width - content.width;
  const int height = allocation.height - inner_height;
  if (width < 0 || height < 0 || (width == extra_width_ && height == extra_height_))
    return;
  extra_width_ = width;
  extra_height_ = height;
  give_hints(window);
}

void WindowGeometry::keep_on_screen(GtkWindow* window, desktop::WindowId id,
                                    const std::vector<desktop::Monitor>& monitors) {
  GtkWidget* widget = GTK_WIDGET(window);
  GdkWindow* gdk_window = gtk_widget_get_window(widget);
  if (gdk_window == nullptr)
    return;
  const int scale = gtk_widget_get_scale_factor(widget);
  GdkRectangle frame{};
  gdk_window_get_frame_extents(gdk_window, &frame);
  const desktop::PixelRect now{{pixels(frame.x, scale), pixels(frame.y, scale)},
                               {pixels(frame.width, scale), pixels(frame.height, scale)}};
  const auto target = desktop::bring_on_screen(now, monitors);
  if (!target)
    return;
  // Back in points: the frame shrinks by as much as the window's own size does.
  const auto points = [scale](std::int64_t length) { return static_cast<int>(length / scale); };
  const int shrink_width = points(now.size.width - target->size.width);
  const int shrink_height = points(now.size.height - target->size.height);
  int width = 0;
  int height = 0;
  gtk_window_get_size(window, &width, &height);
  width = std::max(1, width - shrink_width);
  height = std::max(1, height - shrink_height);
  // The limits are of the inner size, as GTK's size is.
  if ((hints_ & GDK_HINT_MIN_SIZE) != 0 &&
      (limits_.min_width > width || limits_.min_height > height)) {
    limits_.min_width = std::min(limits_.min_width, width);
    limits_.min_height = std::min(limits_.min_height, height);
    give_hints(window);
  }
  log::debug("the screen changed under window " + std::to_string(id.value) +
             ": brought back whole onto a work area");
  gtk_window_resize(window, width, height);
  // Where the compositor places windows (Wayland) a move is not the client's to make; GTK
  // ignores it there.
  gtk_window_move(window, points(target->position.x), points(target->position.y));
}

}  // namespace vantorel::gtk
