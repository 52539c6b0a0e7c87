// The parts of the shell's web-process module, each set up once when the web process loads the
// module (module.cpp).
#pragma once

#include <webkit2/webkit-web-extension.h>

namespace vantorel::gtk::web_process {

// The page side of the post (post_module.cpp).
void start_post(WebKitWebExtension* extension);

// The guard of the shell's schemes (scheme_guard.cpp), with the module's initialisation data;
// without any, no scheme is guarded.
void start_scheme_guard(WebKitWebExtension* extension, const GVariant* data);

}  // namespace vantorel::gtk::web_process
