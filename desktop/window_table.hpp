// A desktop's windows by id, the same on every desktop whatever its window type. Ids are handed
// out from 1 and never reused. A window that reports itself destroyed is no longer found, but it
// is released only on a later turn of the loop: it reports its destruction from inside its own
// code, which must not find itself freed on the way back.
//
// The window type answers destroyed() and webview() (a pointer, null while it has none).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <utility>

#include "base/result.hpp"
#include "desktop/desktop.hpp"

namespace vantorel::desktop {

template <class Window>
class WindowTable {
 public:
  // Runs a job on a later turn of the loop while the desktop takes jobs (its gated
  // post_to_main).
  using Post = std::function<void(std::function<void()>)>;
  using Webview = decltype(std::declval<Window&>().webview());

  explicit WindowTable(Post post) : post_(std::move(post)) {}
  ~WindowTable() = default;
  WindowTable(const WindowTable&) = delete;
  WindowTable& operator=(const WindowTable&) = delete;

  // Adds the window that make(id) makes for the next id, and returns the id.
  template <class Make>
  WindowId add(Make&& make) {
    const WindowId id{next_number_++};
    windows_.insert_or_assign(id, std::forward<Make>(make)(id));
    return id;
  }

  // The window; null when there is none or it is destroyed.
  Window* find(WindowId id) const {
    const auto found = windows_.find(id);
    return found != windows_.end() && !found->second->destroyed() ? found->second.get() : nullptr;
  }

  // The window's web view; fails when the window or its web view is gone.
  Result<Webview> find_webview(WindowId id) const {
    Window* window = find(id);
    if (window == nullptr || window->webview() == nullptr)
      return fail("failed to find webview");
    return window->webview();
  }

  // Every window held, those destroyed but not yet released among them, by id.
  const std::map<WindowId, std::unique_ptr<Window>>& all() const { return windows_; }

  // The window has been destroyed (this is called from inside its destruction): it is released
  // on a later turn of the loop, with all the table holds for it.
  void release_later(WindowId id) {
    post_([this, id] { windows_.erase(id); });
  }

  // Releases every window now.
  void clear() { windows_.clear(); }

 private:
  Post post_;
  std::uint64_t next_number_ = 1;
  std::map<WindowId, std::unique_ptr<Window>> windows_;
};

}  // namespace vantorel::desktop
