// The desktop's web contexts: web views that keep their site data in the same directories share
// one WebKitWebContext, with its website data manager, cookie store and registered schemes.
#pragma once

#include <webkit2/webkit2.h>

#include <map>
#include <optional>

#include "desktop/desktop.hpp"
#include "desktop/proxy_environment.hpp"
#include "desktop_gtk/gobject_ptr.hpp"

namespace vantorel::gtk {

// Switches spell checking of the context's editable fields on in the languages of the user's
// locale (desktop/spelling.hpp), or off.
void check_spelling(WebKitWebContext* context, bool on);

class WebContexts {
 public:
  WebContexts();
  // A context can outlive the store (WebKit may hold it); its sessions then reach nothing here.
  ~WebContexts();
  WebContexts(const WebContexts&) = delete;
  WebContexts& operator=(const WebContexts&) = delete;

  // The context for the directories (none: memory only), created on first use. Main thread
  // only. The pointer stays valid while this store lives. Downloads that the context's web
  // views start are put to the web view's download hook.
  // With `web_automation`, the context lets automation sessions start; each session is told the
  // application's name and version and is answered with the automation view.
  WebKitWebContext* context_for(const std::optional<desktop::SiteDataDirectories>& site_data,
                                bool web_automation);

  // The web view that automation sessions drive (made controlled by automation); held weakly.
  void set_automation_view(WebKitWebView* view);

  // The resolver that says which proxy the contexts' pages go through: the desktop's, or one
  // for the proxy the environment names only in all_proxy (desktop/proxy_environment.hpp),
  // which the contexts are then told to use. The engine gives no way to ask it which proxy a
  // load went through; this gives the same answer.
  GProxyResolver* proxy_resolver();

 private:
  static void on_automation_started(WebKitWebContext* context, WebKitAutomationSession* session,
                                    gpointer data) noexcept;
  static WebKitWebView* on_create_web_view(WebKitAutomationSession* session,
                                           gpointer data) noexcept;

  std::map<std::optional<desktop::SiteDataDirectories>, GObjectPtr<WebKitWebContext>> contexts_;
  GObjectWeakRef<WebKitWebView> automation_view_;
  std::optional<desktop::ProxyOverride> proxy_override_;
  GObjectPtr<GProxyResolver> proxy_resolver_;
};

}  // namespace vantorel::gtk
