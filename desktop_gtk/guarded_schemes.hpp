// The schemes that the web processes of a context guard: a request to one of them from a page
// that is not one of the shell's own is stopped in the page's process, before its body leaves it
// (the module's side: web_process/scheme_guard.cpp). The desktop hands each web process the
// schemes and their rules as the process starts.
#pragma once

#include <webkit2/webkit2.h>

#include <string>

#include "desktop/origin_rules.hpp"

namespace vantorel::gtk {

// Every web process that the context starts from now on guards the scheme: only pages that the
// bridge's classing calls the shell's own under these rules may send to it. A scheme keeps the
// first rules it was given in a context; they are the application's, the same for all its web
// views. Main thread only.
void guard_scheme(WebKitWebContext* context, const std::string& scheme,
                  const desktop::OriginRules& senders);

}  // namespace vantorel::gtk
