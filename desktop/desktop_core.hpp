// The desktop core: what every desktop does alike, kept once. It holds the lifetime contract and
// the core's loop handlers (filled with their defaults when the loop starts), the windows by id
// with the menu each keeps of its own, the application menu and the last pop-up, and it decides
// what the seam's calls do with them: which window a call reaches, when a destroyed window and
// its menu are released, which thread a script is run on, where a chosen item goes. A toolkit
// desktop derives from it and implements the protected toolkit operations, which only draw,
// convert and queue.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/result.hpp"
#include "desktop/desktop.hpp"
#include "desktop/lifetime_contract.hpp"
#include "desktop/toolkit_window.hpp"
#include "desktop/window_table.hpp"

namespace vantorel::desktop {

class DesktopCore : public Desktop {
 public:
  ~DesktopCore() override;
  DesktopCore(const DesktopCore&) = delete;
  DesktopCore& operator=(const DesktopCore&) = delete;

  bool on_main_thread() const final;
  void post_to_main(std::function<void()> job) final;
  void post_to_main_after(std::chrono::milliseconds delay, std::function<void()> job) final;
  int run_loop(LoopHandlers handlers) final;
  void quit(int code) final;

  Result<WindowId> create_window(const WindowOptions& options) final;
  void request_close(WindowId window) final;
  void destroy_window(WindowId window) final;
  bool is_window_visible(WindowId window) const final;
  std::optional<WindowState> window_state(WindowId window) const final;
  void toggle_maximized(WindowId window) final;
  Result<void> start_move_drag(WindowId window) final;

  Result<void> create_webview(WindowId window, WebviewOptions options) final;
  void evaluate_script(WindowId window, const std::string& script) final;
  void evaluate_in_document(WindowId window, DocumentId document, const std::string& script) final;
  Result<void> reload(WindowId window) final;
  std::optional<PixelRect> webview_bounds(WindowId window) const final;
  Result<void> set_zoom(WindowId window, double zoom) final;

  Result<void> set_app_menu(const Menu* menu) final;
  Result<void> set_window_menu(WindowId window, const Menu* menu) final;
  Result<void> popup_menu(WindowId window, const Menu& menu, std::optional<Position> at) final;

 protected:
  // Made on the main thread: the thread that runs the loop.
  DesktopCore();

  // --- Toolkit operations ---------------------------------------------------------------------
  // Queues the job on the toolkit's main loop, never running it in place. Callable from any
  // thread; the job is already gated by the lifetime contract.
  virtual void queue_job(std::function<void()> job) = 0;
  virtual void queue_job_after(std::chrono::milliseconds delay, std::function<void()> job) = 0;
  // Runs the toolkit's loop until stop_toolkit_loop(), with what the toolkit watches meanwhile.
  virtual void run_toolkit_loop() = 0;
  virtual void stop_toolkit_loop() = 0;
  virtual std::unique_ptr<ToolkitWindow> make_window(WindowId id, const WindowOptions& options,
                                                     WindowEvents events) = 0;
  // The version of the web engine in use; none when it cannot be read.
  virtual std::optional<std::string> engine_version() const = 0;
  // Makes the window's web view, whose empty hooks get their default answers as it is made.
  virtual Result<void> make_webview(WindowId id, ToolkitWindow& window, WebviewOptions options,
                                    std::function<void(const DragEvent&)> on_drag) = 0;
  virtual std::unique_ptr<ToolkitMenu> make_menu(const Menu& menu) = 0;
  // The application menu changed: the toolkit shows app_menu() wherever it shows it.
  virtual void show_app_menu() = 0;
  // The window's own menu changed: the toolkit shows menu_for(id) for it.
  virtual void show_window_menu(WindowId id, ToolkitWindow& window) = 0;
  // Shows the menu as a pop-up over the window's web view (at the point, or at the pointer) and
  // puts it in `shown`, in place of the previous one, which closes as it opens.
  virtual Result<void> show_popup(ToolkitWindow& window, const Menu& menu,
                                  std::optional<Position> at,
                                  std::unique_ptr<ToolkitMenu>& shown) = 0;

  // --- What the toolkit reads of the books ----------------------------------------------------
  // The core's handlers while the loop runs; their defaults before and after.
  const LoopHandlers& handlers() const { return contract_.handlers(); }
  // The window; null when there is none or it is destroyed.
  ToolkitWindow* find(WindowId id) const;
  // The window's web view, of the toolkit's own type (the only kind the toolkit makes); fails
  // when the window or its web view is gone.
  template <class Webview>
  Result<Webview*> find_webview_as(WindowId id) const {
    auto found = find_webview(id);
    if (!found)
      return found.error();
    return static_cast<Webview*>(*found);
  }
  // Runs `visit` for every window held, those destroyed but not yet released among them.
  void each_window(const std::function<void(WindowId, ToolkitWindow&)>& visit) const;
  // The menu the window shows: its own, else the application menu; null for neither.
  ToolkitMenu* menu_for(WindowId id) const;
  ToolkitMenu* app_menu() const { return app_menu_.get(); }
  // A menu item the desktop does not carry out by itself was chosen. Posted, not called in
  // place: what the core does with it may replace this very menu.
  void report_menu_item(const std::string& item_id);
  // Keeps the lifetime contract: no handler, hook or posted job of the core is called after this.
  void let_go_of_the_core();
  // Lets go of the core and releases the pop-up, the windows with their menus and the
  // application menu, in that order. A toolkit desktop calls it first in its destructor, while
  // what those need of the toolkit is still there.
  void release_all();
  // Ends the process when a call that only the main thread may make comes from another.
  void expect_main_thread() const;

 private:
  // What the core keeps for a window: the toolkit's window, and the menu it shows in place of
  // the application menu. The window is declared last, so it goes before its menu.
  struct Entry {
    std::unique_ptr<ToolkitMenu> menu;
    std::unique_ptr<ToolkitWindow> window;
    bool destroyed() const { return window->destroyed(); }
    ToolkitWebview* webview() const { return window->webview(); }
  };

  void window_destroyed(WindowId id);
  Entry* entry(WindowId id) const { return windows_.find(id); }
  Result<ToolkitWebview*> find_webview(WindowId id) const { return windows_.find_webview(id); }
  LoopHandlers with_defaults(LoopHandlers handlers);

  LifetimeContract contract_;
  std::unique_ptr<ToolkitMenu> app_menu_;
  WindowTable<Entry> windows_{[this](std::function<void()> job) { post_to_main(std::move(job)); }};
  std::unique_ptr<ToolkitMenu> popup_;
};

}  // namespace vantorel::desktop
