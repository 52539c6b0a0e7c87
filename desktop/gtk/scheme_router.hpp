// The shell's URL schemes on WebKitGTK. A scheme is registered once per web context; each request
// is routed, by the web view that made it, to that web view's handler through one process-wide
// table, converted to a SchemeRequest and answered through a Responder that finishes the WebKit
// request on the main thread exactly once.
#pragma once

#include <webkit2/webkit2.h>

#include <string>
#include <utility>
#include <vector>

#include "desktop/desktop.hpp"

namespace vantorel::gtk {

// Makes WebKit hand the scheme's requests of this context to the router. Registers the scheme
// as secure (so https pages may call it without mixed-content blocking) and as CORS-enabled.
// It is never registered as local: local schemes lose the origin checks the bridge relies on.
void register_scheme(WebKitWebContext* context, const std::string& scheme);

// Routes the web view's requests to its handlers (one per scheme word), naming the web view by
// its label. Replaces an earlier route of the same web view. A request's body is read, without
// blocking the main loop, only for a scheme whose handler reads bodies.
void add_route(WebKitWebView* view, std::string label,
               std::vector<desktop::SchemeEndpoint> endpoints);
void remove_route(WebKitWebView* view);

}  // namespace vantorel::gtk
