// The web view's tools that commands reach on GTK, in a real WebKit: the page's zoom, the
// engine's inspector opened and closed by one toggle, and the print dialog, which opens after the
// command has its answer and closes when the user cancels it.
#include <gtest/gtest.h>
#include <webkit2/webkit2.h>

#include "desktop_gtk/gtk_desktop.hpp"
#include "tests/gtk/gtk_test_support.hpp"

namespace vantorel::gtk {
namespace {

// A mapped dialog (the print dialog is the only one the test opens), cancelled as a user would.
gboolean cancel_print_dialog(gpointer seen) {
  GList* toplevels = gtk_window_list_toplevels();
  for (GList* w = toplevels; w != nullptr; w = w->next) {
    if (GTK_IS_DIALOG(w->data) && gtk_widget_get_mapped(GTK_WIDGET(w->data))) {
      *static_cast<bool*>(seen) = true;
      gtk_dialog_response(GTK_DIALOG(w->data), GTK_RESPONSE_CANCEL);
    }
  }
  g_list_free(toplevels);
  return *static_cast<bool*>(seen) ? G_SOURCE_REMOVE : G_SOURCE_CONTINUE;
}

TEST(WebviewTools, ZoomInspectorAndPrintReachTheEngine) {
  ScopedGtkTest gtk;
  GtkDesktop desktop("com.vantorel.test.webview_tools");
  ASSERT_TRUE(desktop.register_instance().ok());
  const auto id = open_blank_window(desktop, "webview tools");
  ASSERT_TRUE(id.ok()) << id.error().message;

  bool print_dialog_seen = false;
  desktop::LoopHandlers handlers;
  handlers.on_ready = [&] {
    GtkWidget* window = toplevel_titled("webview tools");
    ASSERT_NE(window, nullptr);
    WebKitWebView* view = nullptr;
    find_web_view(window, &view);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(gtk.spin_until([&] { return gtk_widget_get_mapped(GTK_WIDGET(view)); }));

    ASSERT_TRUE(desktop.set_zoom(*id, 1.5).ok());
    EXPECT_DOUBLE_EQ(webkit_web_view_get_zoom_level(view), 1.5);

    WebKitWebInspector* inspector = webkit_web_view_get_inspector(view);
    ASSERT_TRUE(desktop.toggle_inspector(*id).ok());
    EXPECT_TRUE(webkit_settings_get_enable_developer_extras(webkit_web_view_get_settings(view)));
    EXPECT_TRUE(
        gtk.spin_until([&] { return webkit_web_inspector_get_web_view(inspector) != nullptr; }));
    ASSERT_TRUE(desktop.toggle_inspector(*id).ok());
    EXPECT_TRUE(
        gtk.spin_until([&] { return webkit_web_inspector_get_web_view(inspector) == nullptr; }));

    // The dialog runs a loop of its own, from a later iteration than the command's.
    ASSERT_TRUE(desktop.print(*id).ok());
    EXPECT_FALSE(print_dialog_seen);
    g_timeout_add(50, cancel_print_dialog, &print_dialog_seen);
    EXPECT_TRUE(gtk.spin_until([&] { return print_dialog_seen; }));

    const desktop::WindowId none{99};
    for (auto failure :
         {desktop.set_zoom(none, 2), desktop.toggle_inspector(none), desktop.print(none)})
      EXPECT_EQ(failure.error().message, "failed to find webview");
    desktop.quit(0);
  };
  EXPECT_EQ(desktop.run_loop(std::move(handlers)), 0);
  EXPECT_TRUE(print_dialog_seen);
}

}  // namespace
}  // namespace vantorel::gtk
