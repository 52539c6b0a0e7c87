// The About dialog of this desktop, filled from the core's AboutInfo.
#pragma once

#include <gtk/gtk.h>

#include "desktop/desktop.hpp"

namespace vantorel::gtk {

// Shows the About dialog over the parent (which may be null); a second call while the dialog is
// open brings it to the front with the new details.
void show_about_dialog(GtkWindow* parent, const desktop::AboutInfo& info);

}  // namespace vantorel::gtk
