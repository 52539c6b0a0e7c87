// The shell's URL schemes on WebKitGTK. A scheme is registered once per web context; each request
// is routed to the handler of the web view that made it (the view carries its routes),
// converted to a SchemeRequest and answered through a Responder that finishes the WebKit
// request on the main thread exactly once.
#pragma once

#include <webkit2/webkit2.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "desktop/desktop.hpp"

namespace vantorel::gtk {

// Makes WebKit hand the scheme's requests of this context to the router. Registers the scheme
// as secure (so https pages may call it without mixed-content blocking) and as CORS-enabled.
// It is never registered as local: local schemes lose the origin checks the bridge relies on.
void register_scheme(WebKitWebContext* context, const std::string& scheme);

// The scheme handlers of one web view, one per scheme word, and the label they name it by.
// While it lives, the view's requests to those schemes reach their handlers; a request's body is
// read, without blocking the main loop, only for a scheme whose handler reads bodies. Main
// thread only.
class SchemeRoutes {
 public:
  SchemeRoutes(WebKitWebView* view, std::string label,
               std::vector<desktop::SchemeEndpoint> endpoints);
  ~SchemeRoutes();
  SchemeRoutes(const SchemeRoutes&) = delete;
  SchemeRoutes& operator=(const SchemeRoutes&) = delete;

  // Lets go of every handler: from now on the view's requests are refused.
  void clear();

  // The routes the view carries; null when it has none.
  static const SchemeRoutes* of(WebKitWebView* view);
  const std::string& label() const { return label_; }
  // The endpoint for the scheme word; null when the view has none for it.
  const desktop::SchemeEndpoint* find(const std::string& scheme) const;

 private:
  WebKitWebView* view_;
  std::string label_;
  std::map<std::string, desktop::SchemeEndpoint> endpoints_;
};

}  // namespace vantorel::gtk
