// The application's windows: label -> window with its web view and its resource table, and the
// native map (window identity -> label) whose emptying decides the exit. A window holds one web
// view, made with it; the web view has a label of its own, which nothing here takes to be the
// window's. Main thread only: the desktop calls every hook there, so nothing here takes a lock.
#pragma once

#include <functional>
#include <map>
#include <memory>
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
  // The window's one web view. Its hooks hold it weakly, so it goes with the window.
  std::shared_ptr<Webview> webview;
  std::vector<WindowListener> listeners;
};

class WindowRegistry {
 public:
  // A number for the next web view, never given before.
  desktop::WebviewId next_webview_id() { return desktop::WebviewId{++last_webview_}; }

  // Adds the window under its label and to the native map; refused when the label is taken.
  bool insert(WindowRecord window);
  // Removes the window (and its web view) from the label registry, not from the native map.
  std::optional<WindowRecord> remove_by_id(desktop::WindowId id);
  // Removes the window from the native map; returns whether it was there.
  bool remove_native(desktop::WindowId id);
  bool native_empty() const;

  std::optional<std::string> label_of(desktop::WindowId id) const;  // via the native map
  std::optional<desktop::WindowId> id_of(const std::string& label) const;
  std::vector<std::string> labels() const;
  // Every web view's label with its window's label, window by window.
  std::vector<std::pair<std::string, std::string>> webview_labels() const;
  // Every web view, window by window.
  std::vector<std::shared_ptr<Webview>> webviews() const;

  std::vector<WindowListener> listeners(const std::string& label) const;
  bool add_listener(const std::string& label, WindowListener listener);

  // The window's resource table; null when there is no such window.
  std::shared_ptr<ResourceTable> window_resources(const std::string& label) const;
  // The web view with that label (its own, which may differ from its window's); null when there
  // is none.
  std::shared_ptr<Webview> find_webview(const std::string& label) const;
  // The web view with that number; null once its window is gone.
  std::shared_ptr<Webview> find_webview(desktop::WebviewId id) const;

  // Every window's resource table, then every web view's.
  std::pair<std::vector<std::shared_ptr<ResourceTable>>,
            std::vector<std::shared_ptr<ResourceTable>>>
  resource_tables() const;

 private:
  std::map<std::string, WindowRecord> windows_;
  std::map<desktop::WindowId, std::string> native_;
  std::uint64_t last_webview_ = 0;
};

}  // namespace vantorel
