// The application's windows: label -> window with its web views and its resource table, and the
// native map (window identity -> label) whose emptying decides the exit. Everything sits behind one
// lock; nothing here calls the desktop, so callers take what they need out and call the desktop
// after the lock is released.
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
#include "shell/lifecycle.hpp"
#include "shell/resource_table.hpp"
#include "shell/webview.hpp"

namespace vantorel {

using WindowListener = std::function<void(const WindowEvent& event)>;

struct WindowRecord {
  std::string label;
  desktop::WindowId id;
  std::shared_ptr<ResourceTable> resources = std::make_shared<ResourceTable>();
  std::vector<std::shared_ptr<Webview>> webviews;
  std::vector<WindowListener> listeners;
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

  // The window's resource table; null when there is no such window.
  std::shared_ptr<ResourceTable> window_resources(const std::string& label) const;
  // The web view with that label; null when there is none.
  std::shared_ptr<Webview> find_webview(const std::string& label) const;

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
