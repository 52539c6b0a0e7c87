#include "desktop_gtk/pinch_zoom.hpp"

namespace vantorel::gtk {
namespace {

// Pinch gestures would magnify the page; magnification stays off.
gboolean on_event(GtkWidget*, GdkEvent* event, gpointer) noexcept {
  return gdk_event_get_event_type(event) == GDK_TOUCHPAD_PINCH ? TRUE : FALSE;
}

}  // namespace

gulong keep_pinch_zoom_off(WebKitWebView* view) {
  return g_signal_connect(view, "event", G_CALLBACK(on_event), nullptr);
}

}  // namespace vantorel::gtk
