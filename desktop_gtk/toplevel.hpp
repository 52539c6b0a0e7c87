// The window a web view sits in, which the dialogs it raises (prompts, file choosers) are modal to.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace vantorel::gtk {

// None while the view is in no window yet.
inline GtkWindow* toplevel_of(WebKitWebView* view) {
  GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(view));
  return GTK_IS_WINDOW(top) ? GTK_WINDOW(top) : nullptr;
}

}  // namespace vantorel::gtk
