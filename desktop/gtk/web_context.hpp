// The desktop's web contexts: web views that keep their site data in the same directories share
// one WebKitWebContext, with its website data manager, cookie store and registered schemes.
#pragma once

#include <webkit2/webkit2.h>

#include <map>
#include <optional>

#include "desktop/desktop.hpp"
#include "desktop/gtk/gobject_ptr.hpp"

namespace vantorel::gtk {

class WebContexts {
 public:
  WebContexts() = default;
  WebContexts(const WebContexts&) = delete;
  WebContexts& operator=(const WebContexts&) = delete;

  // The context for the directories (none: memory only), created on first use. Main thread
  // only. The pointer stays valid while this store lives. Downloads that the context's web
  // views start are put to the web view's download hook.
  WebKitWebContext* context_for(const std::optional<desktop::SiteDataDirectories>& site_data,
                                bool web_automation);

 private:
  std::map<std::optional<desktop::SiteDataDirectories>, GObjectPtr<WebKitWebContext>> contexts_;
};

}  // namespace vantorel::gtk
