#include "desktop/gtk/web_context.hpp"

#include <map>
#include <tuple>

#include "base/log.hpp"
#include "config/user_dirs.hpp"
#include "desktop/gtk/gobject_ptr.hpp"
#include "desktop/gtk/main_thread.hpp"

namespace vantorel::gtk {
namespace {

constexpr const char* kAutomationKey = "vantorel-web-automation";

using StoreKey = std::tuple<bool /*incognito*/, std::optional<std::string>>;

// Main thread only.
std::map<StoreKey, GObjectPtr<WebKitWebContext>> store;

// Downloads come to nothing: a link with a download attribute, or a response the page starts
// as a download, is cancelled before a destination is chosen, so no file is written.
void on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer) noexcept {
  log::debug("a download was cancelled");
  webkit_download_cancel(download);
}

GObjectPtr<WebKitWebsiteDataManager> data_manager(const WebContextRequest& request,
                                                  const std::string& application_id) {
  if (request.incognito) {
    return GObjectPtr<WebKitWebsiteDataManager>::adopt(webkit_website_data_manager_new_ephemeral());
  }
  std::string data_dir;
  std::string cache_dir;
  if (request.data_directory) {
    data_dir = *request.data_directory;
    GCharPtr cache(g_build_filename(data_dir.c_str(), "cache", nullptr));
    cache_dir = cache.get();
  } else if (auto dirs = user_directories(application_id)) {
    data_dir = (dirs->app_data / "webkit").string();
    cache_dir = (dirs->app_cache / "webkit").string();
  } else {
    // Without a home directory nothing can be kept: the panel still runs, as in a private
    // window.
    log::warn("no per-user directories (" + dirs.error().message + "); site data is not kept");
    return GObjectPtr<WebKitWebsiteDataManager>::adopt(webkit_website_data_manager_new_ephemeral());
  }
  auto manager = GObjectPtr<WebKitWebsiteDataManager>::adopt(webkit_website_data_manager_new(
      "base-data-directory", data_dir.c_str(), "base-cache-directory", cache_dir.c_str(), nullptr));
  // Local storage and the caches follow the directories above, but cookies stay in memory
  // unless a persistent cookie store is named: without it a login would not survive a restart.
  GCharPtr cookies(g_build_filename(data_dir.c_str(), "cookies.sqlite", nullptr));
  webkit_cookie_manager_set_persistent_storage(
      webkit_website_data_manager_get_cookie_manager(manager.get()), cookies.get(),
      WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
  return manager;
}

}  // namespace

WebKitWebContext* web_context_for(const WebContextRequest& request,
                                  const std::string& application_id) {
  const StoreKey key{request.incognito, request.data_directory};
  expect_main_thread();
  auto found = store.find(key);
  if (found == store.end()) {
    auto manager = data_manager(request, application_id);
    auto context = GObjectPtr<WebKitWebContext>::adopt(
        webkit_web_context_new_with_website_data_manager(manager.get()));
    g_signal_connect(context.get(), "download-started", G_CALLBACK(on_download_started), nullptr);
    found = store.emplace(key, std::move(context)).first;
  }
  WebKitWebContext* context = found->second.get();
  if (request.web_automation) {
    g_object_set_data(G_OBJECT(context), kAutomationKey, GINT_TO_POINTER(1));
  }
  return context;
}

}  // namespace vantorel::gtk
