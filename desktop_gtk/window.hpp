// One GtkWindow built from the core's WindowOptions: title, inner size, position, background,
// abilities and initial state, with its title bar (title_bar.hpp) and the limits of its size
// (window_geometry.hpp). With the "overlay" style the page fills the whole window and the title
// bar floats over its top left corner.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "desktop/desktop.hpp"
#include "desktop/toolkit_window.hpp"
#include "desktop/view_keys.hpp"
#include "desktop_gtk/find_bar.hpp"
#include "desktop_gtk/gobject_ptr.hpp"
#include "desktop_gtk/title_bar.hpp"
#include "desktop_gtk/webview.hpp"
#include "desktop_gtk/window_geometry.hpp"

namespace vantorel::gtk {

class Window final : public desktop::ToolkitWindow {
 public:
  struct Events {
    // The user asked to close the window; true lets it be destroyed.
    std::function<bool()> on_close_requested;
    std::function<void()> on_destroyed;
  };

  Window(desktop::WindowId id, const desktop::WindowOptions& options, GtkApplication* app,
         GMenuModel* menu, Events events);
  ~Window() override;
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  desktop::WindowId id() const { return id_; }
  GtkWindow* gtk_window() const { return GTK_WINDOW(window_.get()); }
  Webview* webview() const override { return webview_.get(); }
  bool destroyed() const override { return destroyed_; }

  // Makes the web view the window's content, under the title bar when it floats, and shows a
  // window that is to be visible.
  void set_webview(std::unique_ptr<Webview> webview);
  // Shows a window that is to be visible and has not been shown yet. A window waits for its
  // web view, so that the web view's page is already loading when the window is mapped and
  // the first frame has the web view in it; GtkDesktop shows one that gets none on the next
  // turn of the loop.
  void show_if_pending() override;
  // The model the title bar's menu button shows; nullptr hides the button.
  void set_menu(GMenuModel* menu);

  // Shown (or about to be) and not minimised.
  bool visible() const override;
  bool iconified() const { return (state_ & GDK_WINDOW_STATE_ICONIFIED) != 0; }

  // Starts the close request, as the close button does.
  void request_close() override;
  void destroy() override;
  void iconify() { gtk_window_iconify(gtk_window()); }
  void deiconify() { gtk_window_deiconify(gtk_window()); }
  void present() { gtk_window_present(gtk_window()); }
  void toggle_maximized() override;
  void toggle_fullscreen();
  // What the window is now, read from GTK and GDK (window.cpp says where each value comes from).
  desktop::WindowState state() const override;
  // Where the web view sits in the content area, and its size; none without a web view.
  std::optional<desktop::PixelRect> webview_bounds() const override;
  // Hands the window to the window manager to move with the pointer's main button.
  Result<void> begin_move_drag() override;
  // Brings a shown, normal window that no longer lies whole in a work area of `monitors` (they
  // changed under it) back onto one, smaller where it must be, its minimum size lowered with it.
  void keep_on_screen(const std::vector<desktop::Monitor>& monitors);

 private:
  static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer self) noexcept;
  static void on_destroy(GtkWidget*, gpointer self) noexcept;
  static gboolean on_state(GtkWidget*, GdkEventWindowState*, gpointer self) noexcept;
  static gboolean on_key_press(GtkWidget*, GdkEventKey*, gpointer self) noexcept;
  static void on_size_allocate(GtkWidget*, GdkRectangle* allocation, gpointer self) noexcept;

  void apply_style(const WindowSettings& settings);
  // What the view does with a key the page left alone (desktop/view_keys.hpp).
  void carry_out(desktop::ViewKeyAction action);

  desktop::WindowId id_;
  Events events_;
  GObjectPtr<GtkWidget> window_;
  GtkWidget* overlay_ = nullptr;  // owned by the window
  // None for a window without decorations. Its widgets are the window's.
  std::unique_ptr<TitleBar> title_bar_;
  std::unique_ptr<FindBar> find_bar_;
  GObjectPtr<GtkCssProvider> css_;
  std::unique_ptr<Webview> webview_;
  std::vector<gulong> handlers_;
  WindowGeometry geometry_;
  GdkWindowState state_ = static_cast<GdkWindowState>(0);
  bool destroyed_ = false;
  bool show_pending_ = false;
  // GTK keeps no such flags: the settings' word stands.
  bool maximizable_ = true;
  bool minimizable_ = true;
};

}  // namespace vantorel::gtk
