// The GTK layer's own tables (routes of web views, registered schemes, web contexts) are touched
// on the main thread only, as every GTK and WebKit call is, so they carry no lock; this checks it.
#pragma once

#include <glib.h>

#include <cstdlib>
#include <thread>

namespace vantorel::gtk {

// Stops the program when called off the main thread: that is a fault in the GTK layer, and going
// on would race on its tables. The first call (made while GTK starts) names the main thread.
inline void expect_main_thread() {
  static const std::thread::id main = std::this_thread::get_id();
  if (std::this_thread::get_id() != main) {
    g_critical("the GTK layer's state was touched off the main thread");
    std::abort();
  }
}

}  // namespace vantorel::gtk
