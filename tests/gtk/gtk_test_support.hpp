// Helpers of the GTK layer's tests: a display, a main loop to spin, and a watch on the stream
// objects (GInputStream and GOutputStream of every kind) that are made and finalised while a
// test runs, so it can fail when one of them is still alive at its end.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <map>
#include <string>

#include "base/result.hpp"
#include "desktop_gtk/gtk_desktop.hpp"

namespace vantorel::gtk {

// A window titled `title` with a web view of these options, labelled `title` too.
Result<desktop::WindowId> open_window(GtkDesktop& desktop, const std::string& title,
                                      desktop::WebviewOptions webview_options);
// A window titled and labelled `title` with a web view on about:blank.
Result<desktop::WindowId> open_blank_window(GtkDesktop& desktop, const std::string& title);

// A toplevel window with that title; null when there is none.
GtkWidget* toplevel_titled(const char* title);
// Stores the web view inside the widget (at any depth) into *out, a WebKitWebView**.
void find_web_view(GtkWidget* widget, gpointer out);

// Points *slot at the object, and sets it to null when the object is finalised (attached data
// goes only then, unlike a weak pointer, which disposing clears).
void watch_finalisation(GObject* object, GObject** slot);

// Watches, through `slot`, the first object that the web view signal `signal` carries as its
// first argument after the view (a request), from now until the watch is destroyed.
class SignalArgumentWatch {
 public:
  SignalArgumentWatch(const char* signal, GObject** slot);
  ~SignalArgumentWatch();
  SignalArgumentWatch(const SignalArgumentWatch&) = delete;
  SignalArgumentWatch& operator=(const SignalArgumentWatch&) = delete;

 private:
  gpointer view_class_;
  guint signal_;
  gulong hook_;
};

class ScopedGtkTest {
 public:
  // Opens the display and starts counting stream objects from zero.
  ScopedGtkTest();

  // A toplevel window showing the widget.
  GtkWidget* window_holding(GtkWidget* widget);

  // Runs the main loop until the condition holds; false when it still does not after a
  // generous while (a guard against a hang, not a measurement).
  bool spin_until(const std::function<bool()>& done);
  // Runs the main loop for a moment, so that idle work and late releases happen.
  void spin_idle();

  // Stream types with live instances made since the test began, and how many.
  std::map<std::string, long> live_instances() const;
};

}  // namespace vantorel::gtk
