// The shell's module in WebKit's web processes. Every web process of the shell's web contexts
// loads it from the directory it is built into (desktop_gtk/web_context.cpp) and calls this
// entry once, with the data the desktop set for the context's web processes.
#include "desktop_gtk/web_process/module_parts.hpp"

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize_with_user_data(
    WebKitWebExtension* extension, const GVariant* data) {
  vantorel::gtk::web_process::start_post(extension);
  vantorel::gtk::web_process::start_scheme_guard(extension, data);
}
