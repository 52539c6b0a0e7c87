// What the desktop core asks of a toolkit's window, web view and menu: the parts a toolkit draws
// and converts, as the core holds them. A toolkit's own types implement these; the core keeps
// them in its books and decides when each is made, used and released.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "base/result.hpp"
#include "desktop/desktop.hpp"

namespace vantorel::desktop {

// A toolkit's web view, as the core uses it.
class ToolkitWebview {
 public:
  virtual ~ToolkitWebview() = default;
  ToolkitWebview() = default;
  ToolkitWebview(const ToolkitWebview&) = delete;
  ToolkitWebview& operator=(const ToolkitWebview&) = delete;

  virtual void evaluate_script(const std::string& script) = 0;
  // Runs the script in that document only; nothing runs once the view shows another.
  virtual void evaluate_in_document(DocumentId document, const std::string& script) = 0;
  virtual Result<void> reload() = 0;
  virtual void set_zoom(double zoom) = 0;
  // Lets go of every hook and scheme handler of the core (they answer with their defaults from
  // now on): the loop has ended.
  virtual void detach_hooks() = 0;
};

// What a window reports to the core.
struct WindowEvents {
  // The user asked to close the window; true lets it be destroyed.
  std::function<bool()> on_close_requested;
  // The window has been destroyed; called from inside its destruction.
  std::function<void()> on_destroyed;
};

// A toolkit's window, as the core uses it.
class ToolkitWindow {
 public:
  virtual ~ToolkitWindow() = default;
  ToolkitWindow() = default;
  ToolkitWindow(const ToolkitWindow&) = delete;
  ToolkitWindow& operator=(const ToolkitWindow&) = delete;

  virtual bool destroyed() const = 0;
  // Null while the window has no web view.
  virtual ToolkitWebview* webview() const = 0;
  // Shown (or about to be) and not minimised.
  virtual bool visible() const = 0;
  // Shows a window that is to be visible and has not been shown yet.
  virtual void show_if_pending() = 0;
  // Starts the close request, as the close button does.
  virtual void request_close() = 0;
  virtual void destroy() = 0;
  virtual void toggle_maximized() = 0;
  virtual WindowState state() const = 0;
  virtual std::optional<PixelRect> webview_bounds() const = 0;
  virtual Result<void> begin_move_drag() = 0;
};

// A menu a toolkit made from a Menu: the application menu, a window's own, or a pop-up. The core
// holds it for as long as it may be shown or an item of it chosen.
class ToolkitMenu {
 public:
  virtual ~ToolkitMenu() = default;
  ToolkitMenu() = default;
  ToolkitMenu(const ToolkitMenu&) = delete;
  ToolkitMenu& operator=(const ToolkitMenu&) = delete;
};

}  // namespace vantorel::desktop
