// The application's windows: label -> window with its web views, their resource tables and
// pending script queues, and the native map (window identity -> label) whose emptying decides
// the exit. Everything sits behind one lock; nothing here calls the desktop, so callers take
// what they need out and call the desktop after the lock is released.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "desktop/desktop.hpp"
#include "shell/crash_backoff.hpp"
#include "shell/lifecycle.hpp"
#include "shell/load_retry.hpp"
#include "shell/resource_table.hpp"

namespace vantorel {

using WindowListener = std::function<void(const WindowEvent& event)>;
using MenuListener = std::function<void(const MenuEvent& event)>;

// The top-level document a web view shows.
struct WebviewDocument {
  std::string url;
  desktop::DocumentId id = 0;
};

struct WebviewRecord {
  std::string label;
  std::optional<WebviewDocument> document;  // none until the first one begins
  std::shared_ptr<ResourceTable> resources = std::make_shared<ResourceTable>();
  // Scripts asked for before the first page commit; gone for good once that commit runs them.
  std::optional<std::vector<std::string>> pending_scripts = std::vector<std::string>{};
  CrashBackoff crash_backoff;
  LoadRetry load_retry;
};

struct WindowRecord {
  std::string label;
  desktop::WindowId id = 0;
  std::shared_ptr<ResourceTable> resources = std::make_shared<ResourceTable>();
  std::vector<WebviewRecord> webviews;
  std::vector<WindowListener> listeners;
  std::vector<MenuListener> menu_listeners;
};

// Where a web view is: its window, and the document it shows.
struct WebviewPlace {
  std::string window_label;
  desktop::WindowId window = 0;
  std::optional<WebviewDocument> document;
};

class WindowRegistry {
 public:
  // Adds the window under its label and to the native map; refused when the label is taken.
  bool insert(WindowRecord window);
  // Removes the window (and its web views) from the label registry, not from the native map.
  std::optional<WindowRecord> remove_by_id(desktop::WindowId id);
  // Removes the window from the native map; returns whether it was there.
  bool remove_native(desktop::WindowId id);
  bool native_empty() const;

  std::optional<std::string> label_of(desktop::WindowId id) const;  // via the native map
  std::optional<desktop::WindowId> id_of(const std::string& label) const;
  std::vector<std::string> labels() const;
  // Every web view's label with its window's label, window by window.
  std::vector<std::pair<std::string, std::string>> webview_labels() const;

  std::vector<WindowListener> listeners(const std::string& label) const;
  bool add_listener(const std::string& label, WindowListener listener);
  bool add_menu_listener(const std::string& label, MenuListener listener);
  // The per-window menu listeners of the windows that exist, window by window.
  std::vector<MenuListener> menu_listeners() const;

  // Where the web view with that label is; none when there is no such web view.
  std::optional<WebviewPlace> find_webview(const std::string& label) const;

  // Runs `visit` under the lock on the web view with that label. Returns false when there is
  // no such web view. `visit` must not call back into the registry or the desktop.
  bool with_webview(const std::string& label,
                    const std::function<void(WindowRecord&, WebviewRecord&)>& visit);

  // Every window's resource table, then every web view's.
  std::pair<std::vector<std::shared_ptr<ResourceTable>>,
            std::vector<std::shared_ptr<ResourceTable>>>
  resource_tables() const;

 private:
  mutable std::mutex mutex_;
  std::map<std::string, WindowRecord> windows_;
  std::map<desktop::WindowId, std::string> native_;
};

}  // namespace vantorel
