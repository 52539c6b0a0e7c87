// The find bar: a small bar of the shell's own floating over the page's top right corner (the
// window's controls keep the top left), with a field that searches as the user types, what the
// search found ("2 of 3", "No matches"), previous and next buttons and a close button. Return and
// Shift+Return (and F3, Shift+F3, Ctrl+G, Ctrl+Shift+G) go to the next and previous match; Escape
// closes it and gives the focus back to the page. Where the user is among the matches is the
// desktop core's (desktop/find_in_page.hpp); the engine searches, counts and marks.
#pragma once

#include <webkit2/webkit2.h>

#include <optional>
#include <vector>

#include "config/window_settings.hpp"
#include "desktop/find_in_page.hpp"
#include "desktop_gtk/gobject_ptr.hpp"

namespace vantorel::gtk {

class FindBar {
 public:
  // Puts the bar, hidden, into `overlay`. It is drawn on `ground` (the window's colour) with
  // text that reads on it at 4.5:1 or better; without one, in the theme's colours.
  FindBar(GtkOverlay* overlay, std::optional<Color> ground);
  ~FindBar();
  FindBar(const FindBar&) = delete;
  FindBar& operator=(const FindBar&) = delete;

  // The page the bar searches; nullptr for none (the bar closes).
  void attach(WebKitWebView* view);
  // Shows the bar with the focus in its field and its text selected, searching it again.
  void open();
  // Goes to the next or previous match; a closed bar opens first.
  void next();
  void previous();
  // Hides the bar, takes the marks off the page and gives it the focus back.
  void close();
  bool is_open() const;

 private:
  static void on_changed(GtkSearchEntry*, gpointer self) noexcept;
  static gboolean on_entry_key(GtkWidget*, GdkEventKey*, gpointer self) noexcept;
  static gboolean on_bar_key(GtkWidget*, GdkEventKey*, gpointer self) noexcept;
  static void on_next(GtkWidget*, gpointer self) noexcept;
  static void on_previous(GtkWidget*, gpointer self) noexcept;
  static void on_stop(GtkWidget*, gpointer self) noexcept;
  static void on_counted(WebKitFindController*, guint matches, gpointer self) noexcept;
  static void on_failed(WebKitFindController*, gpointer self) noexcept;
  static void on_load_changed(WebKitWebView*, WebKitLoadEvent, gpointer self) noexcept;

  void search();
  void show_status();
  void detach();

  // The overlay's; held here too, so that they outlive this object whatever the window does.
  std::vector<GObjectPtr<GtkWidget>> widgets_;
  GtkWidget* bar_ = nullptr;
  GtkWidget* entry_ = nullptr;
  GtkWidget* status_ = nullptr;
  GObjectPtr<GtkCssProvider> css_;
  GObjectPtr<WebKitWebView> view_;
  std::vector<gulong> controller_handlers_;
  std::vector<gulong> view_handlers_;
  desktop::FindInPage find_;
};

}  // namespace vantorel::gtk
