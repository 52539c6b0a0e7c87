// The title bar of a decorated window: the window buttons the settings allow and the application
// menu button, laid out as the desktop core decides (desktop/title_bar_layout.hpp). A normal
// header bar stands above the page; with the "overlay" style a small transparent bar floats over
// the page's top left corner, holding the window buttons and the menu button, and still drags the
// window.
#pragma once

#include <gtk/gtk.h>

#include <functional>

#include "config/window_settings.hpp"
#include "desktop_gtk/gobject_ptr.hpp"

namespace vantorel::gtk {

// The look every overlay window's title bar and frame share, given to the screen once.
void install_title_bar_css();

class TitleBar {
 public:
  // Builds the bar of `window` and puts it in place: as the window's title bar, or floating in
  // `overlay` over the page. `zoom` maximises the window or restores it, as a double click on
  // the floating bar asks. The widgets belong to the window, which outlives this object.
  TitleBar(GtkWindow* window, GtkOverlay* overlay, const WindowSettings& settings,
           std::function<void()> zoom);
  ~TitleBar() = default;
  TitleBar(const TitleBar&) = delete;
  TitleBar& operator=(const TitleBar&) = delete;

  // The model the menu button shows; nullptr hides the button.
  void set_menu(GMenuModel* menu);
  // Opens the menu with the keyboard focus on its button, as F10 opens a menu bar; false when
  // the button is not on show.
  bool open_menu_from_keyboard();
  // Makes every button of the bar reachable from the keyboard again; GTK makes its window
  // buttons anew when the window's state changes.
  void reach_from_keyboard();

 private:
  static gboolean on_group_press(GtkWidget*, GdkEventButton* event, gpointer self) noexcept;

  void float_over_page(GtkOverlay* overlay, const WindowSettings& settings);

  GtkWindow* window_;
  std::function<void()> zoom_;
  GtkWidget* bar_ = nullptr;          // owned by the window
  GtkWidget* menu_button_ = nullptr;  // owned by the bar
  GObjectPtr<GtkCssProvider> css_;
};

}  // namespace vantorel::gtk
