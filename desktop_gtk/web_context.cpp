#include "desktop_gtk/web_context.hpp"

#include <glib/gstdio.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "base/log.hpp"

#include "base/guarded.hpp"
#include "desktop/spelling.hpp"
#include "desktop_gtk/main_thread.hpp"
#include "desktop_gtk/webview.hpp"

namespace vantorel::gtk {
namespace {

// A download goes on only when the hook of the web view that started it says so; one without
// a web view (or a hook) is cancelled before a destination is chosen, so no file is written.
void on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer) noexcept {
  bool proceed = false;
  guarded("deciding a download", [&] {
    WebKitWebView* view = webkit_download_get_web_view(download);
    const Webview* webview = view != nullptr ? Webview::of(view) : nullptr;
    WebKitURIRequest* request = webkit_download_get_request(download);
    const char* uri = request != nullptr ? webkit_uri_request_get_uri(request) : nullptr;
    proceed = webview != nullptr && webview->decide_download(uri != nullptr ? uri : "") ==
                                        desktop::DownloadDecision::Proceed;
  });
  if (!proceed)
    webkit_download_cancel(download);
}

const char* web_process_module_dir() {
  return VANTOREL_WEB_PROCESS_MODULE_DIR;
}

// Whether site data can be kept in the directory; says why not, once, when it cannot. WebKit
// would otherwise warn about every store it fails to open and keep going without them.
bool can_keep_site_data_in(const std::string& directory) {
  if (g_mkdir_with_parents(directory.c_str(), 0700) == 0 && g_access(directory.c_str(), W_OK) == 0)
    return true;
  const int error = errno;
  log::warn("site data cannot be written to " + directory + " (" + g_strerror(error) +
            "); it is kept in memory, and the panel's login will not outlive this run");
  return false;
}

// The environment's proxy for every scheme, named to the engine, which would not follow it.
void use_proxy(WebKitWebsiteDataManager* manager, const desktop::ProxyOverride& proxy) {
  std::vector<const char*> ignore;
  for (const auto& host : proxy.ignore_hosts)
    ignore.push_back(host.c_str());
  ignore.push_back(nullptr);
  WebKitNetworkProxySettings* settings =
      webkit_network_proxy_settings_new(proxy.url.c_str(), ignore.data());
  webkit_website_data_manager_set_network_proxy_settings(manager, WEBKIT_NETWORK_PROXY_MODE_CUSTOM,
                                                         settings);
  webkit_network_proxy_settings_free(settings);
}

GObjectPtr<WebKitWebsiteDataManager> make_data_manager(
    const std::optional<desktop::SiteDataDirectories>& site_data) {
  if (!site_data || !can_keep_site_data_in(site_data->data)) {
    return GObjectPtr<WebKitWebsiteDataManager>::adopt(webkit_website_data_manager_new_ephemeral());
  }
  auto manager = GObjectPtr<WebKitWebsiteDataManager>::adopt(
      webkit_website_data_manager_new("base-data-directory", site_data->data.c_str(),
                                      "base-cache-directory", site_data->cache.c_str(), nullptr));
  // Local storage and the caches follow the directories above, but cookies stay in memory
  // unless a persistent cookie store is named: without it a login would not survive a restart.
  GCharPtr cookies(g_build_filename(site_data->data.c_str(), "cookies.sqlite", nullptr));
  webkit_cookie_manager_set_persistent_storage(
      webkit_website_data_manager_get_cookie_manager(manager.get()), cookies.get(),
      WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
  return manager;
}

GObjectPtr<WebKitWebsiteDataManager> data_manager(
    const std::optional<desktop::SiteDataDirectories>& site_data,
    const std::optional<desktop::ProxyOverride>& proxy) {
  auto manager = make_data_manager(site_data);
  if (proxy)
    use_proxy(manager.get(), *proxy);
  return manager;
}

}  // namespace

void check_spelling(WebKitWebContext* context, bool on) {
  webkit_web_context_set_spell_checking_enabled(context, on ? TRUE : FALSE);
  if (!on)
    return;
  std::vector<std::string> locale_names;
  for (const gchar* const* name = g_get_language_names(); *name != nullptr; ++name)
    locale_names.emplace_back(*name);
  const std::vector<std::string> languages = desktop::spelling_languages(locale_names);
  std::vector<const gchar*> list;
  list.reserve(languages.size() + 1);
  for (const auto& language : languages)
    list.push_back(language.c_str());
  list.push_back(nullptr);
  webkit_web_context_set_spell_checking_languages(context, list.data());
}

WebContexts::WebContexts()
    : proxy_override_(desktop::proxy_override([](const char* name) -> std::optional<std::string> {
        const char* value = g_getenv(name);
        return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
      })) {
  if (proxy_override_)
    log::info("pages go through the proxy " + proxy_override_->url + " (all_proxy)");
}

GProxyResolver* WebContexts::proxy_resolver() {
  if (!proxy_resolver_) {
    if (proxy_override_) {
      std::vector<const char*> ignore;
      for (const auto& host : proxy_override_->ignore_hosts)
        ignore.push_back(host.c_str());
      ignore.push_back(nullptr);
      proxy_resolver_ = GObjectPtr<GProxyResolver>::adopt(g_simple_proxy_resolver_new(
          proxy_override_->url.c_str(), const_cast<gchar**>(ignore.data())));
    } else {
      proxy_resolver_ = GObjectPtr<GProxyResolver>::ref(g_proxy_resolver_get_default());
    }
  }
  return proxy_resolver_.get();
}

WebKitWebContext* WebContexts::context_for(
    const std::optional<desktop::SiteDataDirectories>& site_data, bool web_automation) {
  expect_main_thread();
  auto found = contexts_.find(site_data);
  if (found == contexts_.end()) {
    auto manager = data_manager(site_data, proxy_override_);
    auto context = GObjectPtr<WebKitWebContext>::adopt(
        webkit_web_context_new_with_website_data_manager(manager.get()));
    // The web processes of the context load the shell's module: the page side of the post.
    webkit_web_context_set_web_extensions_directory(context.get(), web_process_module_dir());
    g_signal_connect(context.get(), "download-started", G_CALLBACK(on_download_started), nullptr);
    found = contexts_.emplace(site_data, std::move(context)).first;
  }
  WebKitWebContext* context = found->second.get();
  if (web_automation && !webkit_web_context_is_automation_allowed(context)) {
    webkit_web_context_set_automation_allowed(context, TRUE);
    g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started), this);
  }
  return context;
}

WebContexts::~WebContexts() {
  for (const auto& [site_data, context] : contexts_)
    g_signal_handlers_disconnect_by_data(context.get(), this);
}

void WebContexts::set_automation_view(WebKitWebView* view) {
  automation_view_.set(view);
}

// A session (WebKit's WebDriver connecting) is told who it drives; WebDriver matches the name and
// version against the capabilities it was asked for.
void WebContexts::on_automation_started(WebKitWebContext*, WebKitAutomationSession* session,
                                        gpointer data) noexcept {
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, g_get_application_name());
  webkit_application_info_set_version(info, VANTOREL_VERSION_MAJOR, VANTOREL_VERSION_MINOR,
                                      VANTOREL_VERSION_PATCH);
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_create_web_view), data);
}

// Every request for a browsing context (a new session, a new window or tab) is answered with the
// automation view: the application has one window for pages. None once that view is gone.
WebKitWebView* WebContexts::on_create_web_view(WebKitAutomationSession*, gpointer data) noexcept {
  // Transfer none: the window holds the view.
  return static_cast<WebContexts*>(data)->automation_view_.get().get();
}

}  // namespace vantorel::gtk
