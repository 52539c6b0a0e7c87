/*
 * Tracks the windows in two maps that insert fills together and two separate calls empty. After
 * remove_by_id a window is gone for lookups by label, yet label_of still names it until
 * remove_native is called with the same id. Web views have no map of their own: they are found by
 * walking the windows. Queries hand out copies and shared pointers, so a result stays usable when
 * the registry changes.
 */
#include "shell/window_registry.hpp"

namespace vantorel {

bool WindowRegistry::insert(WindowRecord window) {
  if (windows_.contains(window.label))
    return false;
  native_[window.id] = window.label;
  // Copied before the record is moved from, so the key does not depend on when the move happens.
  const std::string label = window.label;
  windows_.emplace(label, std::move(window));
  return true;
}

std::optional<WindowRecord> WindowRegistry::remove_by_id(desktop::WindowId id) {
  // The records are keyed by label, so the id is searched for here. Going through the native map
  // instead would miss a window that remove_native has already taken.
  for (auto it = windows_.begin(); it != windows_.end(); ++it) {
    if (it->second.id == id) {
      // Moved out before the erase, which destroys the map's own record; the caller then decides
      // how long the web view and resources live.
      WindowRecord window = std::move(it->second);
      windows_.erase(it);
      return window;
    }
  }
  return std::nullopt;
}

bool WindowRegistry::remove_native(desktop::WindowId id) {
  return native_.erase(id) > 0;
}

bool WindowRegistry::native_empty() const {
  return native_.empty();
}

std::optional<std::string> WindowRegistry::label_of(desktop::WindowId id) const {
  const auto it = native_.find(id);
  if (it == native_.end())
    return std::nullopt;
  return it->second;
}

std::optional<desktop::WindowId> WindowRegistry::id_of(const std::string& label) const {
  const auto it = windows_.find(label);
  if (it == windows_.end())
    return std::nullopt;
  return it->second.id;
}

std::vector<std::string> WindowRegistry::labels() const {
  std::vector<std::string> labels;
  for (const auto& [label, window] : windows_)
    labels.push_back(label);
  return labels;
}

std::vector<std::pair<std::string, std::string>> WindowRegistry::webview_labels() const {
  std::vector<std::pair<std::string, std::string>> labels;
  for (const auto& [label, window] : windows_) {
    if (window.webview)
      labels.emplace_back(window.webview->label(), label);
  }
  return labels;
}

std::vector<std::shared_ptr<Webview>> WindowRegistry::webviews() const {
  std::vector<std::shared_ptr<Webview>> webviews;
  for (const auto& [label, window] : windows_) {
    if (window.webview)
      webviews.push_back(window.webview);
  }
  return webviews;
}

std::vector<WindowListener> WindowRegistry::listeners(const std::string& label) const {
  const auto it = windows_.find(label);
  if (it == windows_.end())
    return {};
  // A copy: a listener called from it may add listeners or remove the window without disturbing
  // the caller's loop.
  return it->second.listeners;
}

bool WindowRegistry::add_listener(const std::string& label, WindowListener listener) {
  const auto it = windows_.find(label);
  if (it == windows_.end())
    return false;
  it->second.listeners.push_back(std::move(listener));
  return true;
}

std::shared_ptr<ResourceTable> WindowRegistry::window_resources(const std::string& label) const {
  const auto it = windows_.find(label);
  return it != windows_.end() ? it->second.resources : nullptr;
}

std::shared_ptr<Webview> WindowRegistry::find_webview(const std::string& label) const {
  for (const auto& [window_label, window] : windows_) {
    // A window's record may hold no web view, so the pointer is tested before its label is read.
    if (window.webview && window.webview->label() == label)
      return window.webview;
  }
  return nullptr;
}

std::shared_ptr<Webview> WindowRegistry::find_webview(desktop::WebviewId id) const {
  for (const auto& [window_label, window] : windows_) {
    if (window.webview && window.webview->id() == id)
      return window.webview;
  }
  return nullptr;
}

std::pair<std::vector<std::shared_ptr<ResourceTable>>, std::vector<std::shared_ptr<ResourceTable>>>
WindowRegistry::resource_tables() const {
  std::vector<std::shared_ptr<ResourceTable>> window_tables;
  std::vector<std::shared_ptr<ResourceTable>> webview_tables;
  for (const auto& [label, window] : windows_) {
    window_tables.push_back(window.resources);
    if (window.webview)
      webview_tables.push_back(window.webview->resources());
  }
  return {std::move(window_tables), std::move(webview_tables)};
}

}  // namespace vantorel
