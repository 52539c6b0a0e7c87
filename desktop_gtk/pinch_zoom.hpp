// Pinch zoom stays off in the shell's web views.
#pragma once

#include <webkit2/webkit2.h>

namespace vantorel::gtk {

// Stops the view's touchpad pinch gestures before the engine magnifies the page with them.
// Returns the signal handler's id, for the caller to disconnect with the view's others.
gulong keep_pinch_zoom_off(WebKitWebView* view);

}  // namespace vantorel::gtk
