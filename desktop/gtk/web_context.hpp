// The process-wide store of web contexts: web views that share a data directory share one
// WebKitWebContext, with its website data manager, cookie store and registered schemes.
#pragma once

#include <webkit2/webkit2.h>

#include <optional>
#include <string>

namespace vantorel::gtk {

struct WebContextRequest {
  // Where the site data lives; none means the application's own store under the XDG data and
  // cache directories named by the application identifier.
  std::optional<std::string> data_directory;
  bool incognito = false;       // nothing is kept after the process ends
  bool web_automation = false;  // recorded on the context; nothing on this desktop acts on it
};

// The context for the request, created on first use. Main thread only. The store keeps the
// context for the life of the process; the pointer stays valid.
WebKitWebContext* web_context_for(const WebContextRequest& request,
                                  const std::string& application_id);

}  // namespace vantorel::gtk
