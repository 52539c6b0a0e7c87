/*
 * Carries out the toolkit-independent half of a desktop. Calls from the core are checked for their
 * thread where they need it, resolved from a window id to an entry in windows_, and passed to that
 * entry's toolkit window or web view. Events travel the other way, through the loop handlers that
 * contract_ holds, and jobs are wrapped by contract_ before they are queued. run_loop installs the
 * core's handlers, runs the toolkit loop and then drops the callbacks, while the windows and menus
 * stay until release_all.
 */
#include "desktop/desktop_core.hpp"

#include <cstdlib>
#include <utility>

#include "base/exit_status.hpp"
#include "base/log.hpp"
#include "desktop/default_answers.hpp"

namespace vantorel::desktop {

// Starting from an empty set filled with defaults gives contract_ something to call before
// run_loop brings the core's handlers.
DesktopCore::DesktopCore() : contract_(with_defaults({})) {}

DesktopCore::~DesktopCore() {
  release_all();
}

// The fallback for on_terminate captures `this`, so the filled handlers must not be called once
// this object is gone.
LoopHandlers DesktopCore::with_defaults(LoopHandlers handlers) {
  return with_default_handlers(std::move(handlers), [this] { quit(kExitNormal); });
}

// The order matters: callbacks are let go before the native objects are torn down, and the
// application menu goes after the windows, since menu_for hands it to those without their own.
void DesktopCore::release_all() {
  contract_.let_go();
  popup_.reset();
  windows_.clear();
  app_menu_.reset();
}

bool DesktopCore::on_main_thread() const {
  return contract_.on_main_thread();
}

// Ends the process on a wrong-thread call, unlike the create and menu methods, which return a
// failure the caller can handle.
void DesktopCore::expect_main_thread() const {
  if (!on_main_thread()) {
    log::error("the desktop's state was touched off the main thread");
    std::abort();
  }
}

void DesktopCore::post_to_main(std::function<void()> job) {
  queue_job(contract_.gated(std::move(job)));
}

void DesktopCore::post_to_main_after(std::chrono::milliseconds delay, std::function<void()> job) {
  queue_job_after(delay, contract_.gated(std::move(job)));
}

int DesktopCore::run_loop(LoopHandlers handlers) {
  // When begin answers false the toolkit loop is skipped, yet the callbacks are still let go and
  // the contract's exit code is returned.
  if (contract_.begin(with_defaults(std::move(handlers)))) {
    run_toolkit_loop();
    contract_.end();
  }
  let_go_of_the_core();
  return contract_.exit_code();
}

void DesktopCore::quit(int code) {
  // The code is left with contract_, where run_loop picks it up as its return value; the toolkit
  // loop is stopped only if contract_ answers true.
  if (contract_.quit(code))
    stop_toolkit_loop();
}

void DesktopCore::let_go_of_the_core() {
  contract_.let_go();
  // The web views' hooks and scheme handlers go at the same time as the loop handlers.
  for (const auto& [id, entry] : windows_.all()) {
    // A window that has no web view gives null here and is passed over.
    if (ToolkitWebview* webview = entry->webview())
      webview->detach_hooks();
  }
}

ToolkitWindow* DesktopCore::find(WindowId id) const {
  const Entry* found = entry(id);
  return found != nullptr ? found->window.get() : nullptr;
}

void DesktopCore::each_window(const std::function<void(WindowId, ToolkitWindow&)>& visit) const {
  for (const auto& [id, held] : windows_.all())
    visit(id, *held->window);
}

// A window's own menu wins over the application menu. An unknown id also gets the application
// menu, and the result is null when neither exists.
ToolkitMenu* DesktopCore::menu_for(WindowId id) const {
  if (const Entry* found = entry(id); found != nullptr && found->menu)
    return found->menu.get();
  return app_menu_.get();
}

Result<WindowId> DesktopCore::create_window(const WindowOptions& options) {
  if (!on_main_thread())
    return fail("windows can only be created on the main thread");
  // The id is handed to this callback before the entry is built, so the window's events can
  // capture it.
  const WindowId id = windows_.add([&](WindowId made) {
    WindowEvents events;
    // handlers() is asked when the event fires, not now, so a window made before run_loop still
    // reports to the handlers installed there.
    events.on_close_requested = [this, made] { return handlers().on_close_requested(made); };
    events.on_destroyed = [this, made] { window_destroyed(made); };
    auto held = std::make_unique<Entry>();
    held->window = make_window(made, options, std::move(events));
    return held;
  });
  // Its web view, which comes next, shows it; one that gets none is shown all the same.
  post_to_main([this, id] {
    // Looked up again by id, because the window may have been destroyed before this job runs.
    if (ToolkitWindow* window = find(id))
      window->show_if_pending();
  });
  return id;
}

void DesktopCore::window_destroyed(WindowId id) {
  // The core is told first, while the window's entry has not yet been given up for release.
  handlers().on_destroyed(id);
  // Released later, its menu with it: this runs inside the window's own destruction.
  windows_.release_later(id);
}

void DesktopCore::request_close(WindowId id) {
  if (ToolkitWindow* window = find(id))
    window->request_close();
}

void DesktopCore::destroy_window(WindowId id) {
  if (ToolkitWindow* window = find(id))
    window->destroy();
}

bool DesktopCore::is_window_visible(WindowId id) const {
  const ToolkitWindow* window = find(id);
  return window != nullptr && window->visible();
}

std::optional<WindowState> DesktopCore::window_state(WindowId id) const {
  expect_main_thread();
  const ToolkitWindow* window = find(id);
  if (window == nullptr)
    return std::nullopt;
  return window->state();
}

void DesktopCore::toggle_maximized(WindowId id) {
  expect_main_thread();
  if (ToolkitWindow* window = find(id))
    window->toggle_maximized();
}

Result<void> DesktopCore::start_move_drag(WindowId id) {
  expect_main_thread();
  ToolkitWindow* window = find(id);
  if (window == nullptr)
    return fail("the window does not exist");
  return window->begin_move_drag();
}

std::optional<PixelRect> DesktopCore::webview_bounds(WindowId id) const {
  expect_main_thread();
  const ToolkitWindow* window = find(id);
  return window != nullptr ? window->webview_bounds() : std::nullopt;
}

Result<void> DesktopCore::create_webview(WindowId id, WebviewOptions options) {
  if (!on_main_thread())
    return fail("web views can only be created on the main thread");
  ToolkitWindow* window = find(id);
  if (window == nullptr)
    return fail("the window of the web view does not exist");
  // A missing engine version is only logged; the result of make_webview decides whether the call
  // fails.
  if (!engine_version())
    log::warn("WebKit webview runtime not found, attempting to create webview anyway.");
  return make_webview(id, *window, std::move(options),
                      [this, id](const DragEvent& event) { handlers().on_drag(id, event); });
}

void DesktopCore::evaluate_script(WindowId id, const std::string& script) {
  // Callable from any thread: the engine is only ever touched on the main one.
  if (!on_main_thread()) {
    // The job holds its own copy of the script, as the caller's string may be gone by then, and
    // enters this method again on the main thread.
    post_to_main([this, id, script] { evaluate_script(id, script); });
    return;
  }
  // A failed lookup is dropped, so a script for a missing web view goes nowhere; reload and
  // set_zoom return that failure instead.
  if (auto webview = find_webview(id))
    (*webview)->evaluate_script(script);
}

void DesktopCore::evaluate_in_document(WindowId id, DocumentId document,
                                       const std::string& script) {
  expect_main_thread();
  if (auto webview = find_webview(id))
    (*webview)->evaluate_in_document(document, script);
}

Result<void> DesktopCore::reload(WindowId id) {
  return VANTOREL_TRY(find_webview(id))->reload();
}

Result<void> DesktopCore::set_zoom(WindowId id, double zoom) {
  expect_main_thread();
  VANTOREL_TRY(find_webview(id))->set_zoom(zoom);
  return {};
}

Result<void> DesktopCore::set_app_menu(const Menu* menu) {
  if (!on_main_thread())
    return fail("the application menu can only be set on the main thread");
  // app_menu_ already holds the new menu, or null for a removal, when show_app_menu runs.
  const std::unique_ptr<ToolkitMenu> previous =
      std::exchange(app_menu_, menu != nullptr ? make_menu(*menu) : nullptr);
  show_app_menu();
  // The previous menu goes only here, after nothing shows it any more.
  return {};
}

Result<void> DesktopCore::set_window_menu(WindowId id, const Menu* menu) {
  if (!on_main_thread())
    return fail("a window's menu can only be set on the main thread");
  Entry* found = entry(id);
  if (found == nullptr)
    return fail("failed to find window");
  // Kept until the window shows its next menu.
  std::unique_ptr<ToolkitMenu> previous = std::move(found->menu);
  // The move above left the entry without a menu, so a null argument makes menu_for fall back to
  // the application menu.
  if (menu != nullptr)
    found->menu = make_menu(*menu);
  show_window_menu(id, *found->window);
  return {};
}

Result<void> DesktopCore::popup_menu(WindowId id, const Menu& menu, std::optional<Position> at) {
  if (!on_main_thread())
    return fail("a menu can only pop up on the main thread");
  // Only the failure matters here, the web view itself is unused; getting past this line is what
  // allows find(id) to be dereferenced below.
  VANTOREL_TRY(find_webview(id));
  // The last pop-up is kept until the next one replaces it, so an item chosen as it closes
  // still finds what it reports through.
  return show_popup(*find(id), menu, at, popup_);
}

// Posted rather than called directly, so a handler that replaces the menu does not destroy it
// while its item is still reporting.
void DesktopCore::report_menu_item(const std::string& item_id) {
  post_to_main([this, item_id] { handlers().on_menu_item(item_id); });
}

}  // namespace vantorel::desktop
