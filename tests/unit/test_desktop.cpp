/*
 * Plays the desktop in memory, so a test can see what the core asked for and feed it events. Calls
 * from the core leave a text in calls_, then change plain maps and lists that tests read back.
 * Events travel the other way: a test's call goes straight to the loop handlers kept by contract_,
 * or to the hooks stored with a window's web view. Work for the loop waits in jobs_, and delayed
 * work waits in delayed_ until a test releases it. When run_loop() ends, the handlers, the waiting
 * jobs and the web view hooks are all dropped.
 */
#include "tests/unit/test_desktop.hpp"

#include <stdexcept>

namespace vantorel::testing {

using desktop::WindowId;

TestDesktop::TestDesktop() {
  desktop::Monitor left;
  left.name = "DP-1";
  left.area = {{0, 0}, {1920, 1080}};
  // The panel takes its 32 pixels from the top: the work area starts at y 32 and is 1080 - 32 =
  // 1048 high, so both areas end at y 1080.
  left.work_area = {{0, 32}, {1920, 1048}};
  left.primary = true;
  desktop::Monitor right;
  right.name = "HDMI-1";
  // The x origin equals the left monitor's width, so the two touch without a gap or an overlap.
  right.area = {{1920, 0}, {2560, 1440}};
  right.work_area = right.area;
  right.scale_factor = 2;
  scripted_monitors = {left, right};
}

void TestDesktop::record(std::string call) {
  // Takes mutex_ itself, and a std::mutex must not be locked twice by one thread, so no caller may
  // hold it already.
  std::lock_guard lock(mutex_);
  calls_.push_back(std::move(call));
}

std::vector<std::string> TestDesktop::calls() const {
  std::lock_guard lock(mutex_);
  // Returns a copy made under the lock, so a test can walk it while other threads go on recording.
  return calls_;
}

std::vector<std::string> TestDesktop::calls_starting(const std::string& prefix) const {
  std::vector<std::string> out;
  // Matches plain text, not whole words: the prefix "create_window main" also finds "create_window
  // main2".
  for (const auto& call : calls()) {
    if (call.starts_with(prefix))
      out.push_back(call);
  }
  return out;
}

const desktop::WebviewOptions* TestDesktop::webview(WindowId window) const {
  const Window* found = windows_.find(window);
  // The pointer leads into the stored window, so it must not be kept past destroy_window(), which
  // resets these options.
  return found != nullptr && found->webview_options ? &*found->webview_options : nullptr;
}

desktop::WebviewOptions& TestDesktop::webview_at(WindowId window) {
  auto found = windows_.find_webview(window);
  if (!found)
    throw std::out_of_range("the window has no web view");
  return **found;
}

const desktop::WindowOptions* TestDesktop::window(WindowId window) const {
  const Window* found = windows_.find(window);
  return found != nullptr ? &found->options : nullptr;
}

std::vector<WindowId> TestDesktop::windows() const {
  std::vector<WindowId> ids;
  for (const auto& [id, window] : windows_.all()) {
    // A destroyed window can still sit in the table until its later release, so it is skipped
    // here.
    if (!window->destroyed())
      ids.push_back(id);
  }
  return ids;
}

void TestDesktop::then(std::function<void()> step) {
  std::lock_guard lock(mutex_);
  // Unlike post_to_main(), this neither records a call nor gates the step through contract_, since
  // the step belongs to the test and not to the core.
  jobs_.push_back(std::move(step));
}

// An unknown window is a mistake in the test and throws. The core's request_close() also comes
// through here, so it gets the same question and the same outcome as a user's click.
void TestDesktop::click_close(WindowId window) {
  if (windows_.find(window) == nullptr)
    throw std::logic_error("no such window to close");
  if (handlers().on_close_requested(window))
    destroy_window(window);
}

void TestDesktop::report_destroyed(WindowId window) {
  handlers().on_destroyed(window);
}
void TestDesktop::terminate() {
  handlers().on_terminate();
}
void TestDesktop::reopen(bool has_visible_windows) {
  handlers().on_reopen(has_visible_windows);
}
void TestDesktop::choose_menu_item(const std::string& item_id) {
  handlers().on_menu_item(item_id);
}
void TestDesktop::drag(WindowId window, const desktop::DragEvent& event) {
  handlers().on_drag(window, event);
}

void TestDesktop::page_load(WindowId window, desktop::PageLoadEvent event, const std::string& url) {
  webview_at(window).hooks.on_page_load(event, url);
}

desktop::NavigationDecision TestDesktop::navigate(WindowId window, const std::string& url) {
  return webview_at(window).hooks.on_navigation(url);
}

void TestDesktop::end_web_process(WindowId window) {
  webview_at(window).hooks.on_web_process_terminated();
}

std::optional<desktop::FailurePage> TestDesktop::fail_load(WindowId window, const std::string& url,
                                                           const std::string& message) {
  // The short form fills in a failure of kind Refused around the URL and message, then takes the
  // same path as a full one.
  return fail_load(
      window, desktop::LoadFailure{url, desktop::LoadFailureKind::Refused, message, 0, {}, ""});
}

std::optional<desktop::FailurePage> TestDesktop::fail_load(WindowId window,
                                                           const desktop::LoadFailure& failure) {
  return webview_at(window).hooks.on_load_failed(failure);
}

void TestDesktop::network_available() {
  handlers().on_network_available();
}

void TestDesktop::run_delayed() {
  // The list is moved out before any job runs, so a job that calls post_to_main_after() adds to a
  // fresh list: its new job waits for the next run_delayed(), and this iteration stays valid. Jobs
  // run in the order they were given, whatever their delays: one of 500 ms given first runs before
  // one of 10 ms.
  auto jobs = std::move(delayed_);
  delayed_.clear();
  for (auto& job : jobs)
    job();
}

std::size_t TestDesktop::delayed_count() const {
  return delayed_.size();
}

// Hands out one job and gives up the lock before the caller runs it, because a job may post or
// record and would otherwise lock mutex_ twice. An empty function means the queue has run dry.
std::function<void()> TestDesktop::next_job() {
  std::lock_guard lock(mutex_);
  if (jobs_.empty())
    return nullptr;
  auto job = std::move(jobs_.front());
  jobs_.pop_front();
  return job;
}

void TestDesktop::run_posted() {
  // Asks the queue again after each job, so jobs posted by a running job are run in the same call.
  while (auto job = next_job())
    job();
}

// The window table is built with this as its way to post work, which keeps its housekeeping out of
// the recorded calls.
void TestDesktop::queue(std::function<void()> job) {
  std::lock_guard lock(mutex_);
  jobs_.push_back(contract_.gated(std::move(job)));
}

bool TestDesktop::on_main_thread() const {
  return contract_.on_main_thread();
}

void TestDesktop::post_to_main(std::function<void()> job) {
  // One lock covers both pushes, so the recorded call and the queued job keep the same order
  // across threads. Calling record() here would lock mutex_ a second time.
  std::lock_guard lock(mutex_);
  calls_.push_back("post_to_main");
  jobs_.push_back(contract_.gated(std::move(job)));
}

void TestDesktop::post_to_main_after(std::chrono::milliseconds delay, std::function<void()> job) {
  record("post_to_main_after " + std::to_string(delay.count()));
  delayed_.push_back(contract_.gated(std::move(job)));
}

int TestDesktop::run_loop(desktop::LoopHandlers handlers) {
  record("run_loop");
  // When the contract refuses to begin, ready is never raised and no job runs, but the core's jobs
  // and hooks are still let go.
  if (!contract_.begin(std::move(handlers))) {
    let_go_of_the_core();
    return contract_.exit_code();
  }
  contract_.handlers().on_ready();
  // The quit code is checked before each job, so a quit() from on_ready or from a job lets that
  // call finish and starts no other. What is still queued is dropped below.
  while (!contract_.quit_code()) {
    auto job = next_job();
    if (!job)
      break;
    job();
  }
  contract_.end();
  const int code = contract_.quit_code() ? contract_.exit_code() : kIdleCode;
  let_go_of_the_core();
  return code;
}

// The lifetime contract: once the loop has ended, nothing the core handed over is called.
void TestDesktop::let_go_of_the_core() {
  contract_.let_go();
  {
    // Other threads may still be posting at this point, so the queue is emptied under the lock.
    std::lock_guard lock(mutex_);
    jobs_.clear();
  }
  delayed_.clear();
  for (const auto& [id, window] : windows_.all()) {
    // Only the callbacks are emptied. The rest of the options stay, so a test can still inspect
    // webview() after the loop has ended.
    if (desktop::WebviewOptions* webview = window->webview()) {
      webview->hooks = {};
      webview->scheme_handlers.clear();
    }
  }
}

void TestDesktop::quit(int code) {
  record("quit " + std::to_string(code));
  // The first code stands, as a real loop stops at the first request.
  contract_.quit(code);
}

std::optional<desktop::MonitorInfo> TestDesktop::opening_monitor() const {
  // These are fixed values: a test that changes scripted_monitors still gets 1920 x 1080 here.
  return desktop::MonitorInfo{{0, 0, 1920, 1080}, 1};
}

Result<WindowId> TestDesktop::create_window(const desktop::WindowOptions& options) {
  record("create_window " + options.settings.label);
  // The call is recorded before the failure is played, so failed attempts show in calls() too. The
  // failure stays in force until the test clears it.
  if (fail_create_window)
    return fail(*fail_create_window);
  const WindowId id = windows_.add([&](WindowId) {
    return std::make_unique<Window>(Window{options, {}, false});
  });
  const WindowSettings& s = options.settings;
  desktop::WindowState state;
  state.title = s.title;
  const Position at = options.position.value_or(Position{});
  // The casts cut fractions toward zero: a position of 10.7 becomes 10.
  state.inner_position = {static_cast<std::int64_t>(at.x), static_cast<std::int64_t>(at.y)};
  state.inner_size = {static_cast<std::int64_t>(s.width), static_cast<std::int64_t>(s.height)};
  // The title bar extends the window upward only: an 800 x 600 inner area at 0, 0 gives an outer
  // one of 800 x 630 at 0, -30, and both end at y 600.
  state.outer_position = {state.inner_position.x, state.inner_position.y - 30};
  state.outer_size = {state.inner_size.width, state.inner_size.height + 30};
  state.visible = s.visible;
  state.focused = s.focus;
  state.maximized = s.maximized;
  state.fullscreen = s.fullscreen;
  state.decorated = s.decorations;
  state.resizable = s.resizable;
  state.maximizable = s.maximizable;
  state.minimizable = s.minimizable;
  state.closable = s.closable;
  state.always_on_top = s.always_on_top;
  state.theme = s.theme.value_or(Theme::Light);
  window_states[id] = state;
  return id;
}

void TestDesktop::request_close(WindowId window) {
  record("request_close " + std::to_string(window.value));
  click_close(window);
}

void TestDesktop::destroy_window(WindowId window) {
  record("destroy_window " + std::to_string(window.value));
  Window* found = windows_.find(window);
  if (found != nullptr) {
    // What the core gave the window's web view goes at once; the window itself later, as on a
    // real desktop, whose window reports its end from inside its own destruction.
    found->gone = true;
    found->webview_options.reset();
  }
  // Erased before the core is told, so window_state() already finds nothing when on_destroyed
  // runs.
  window_states.erase(window);
  // An unknown window is reported as well, but then there is nothing to release.
  if (handlers().on_destroyed)
    handlers().on_destroyed(window);
  if (found != nullptr)
    windows_.release_later(window);
}

bool TestDesktop::is_window_visible(WindowId window) const {
  return windows_.find(window) != nullptr;
}

Result<void> TestDesktop::create_webview(WindowId window, desktop::WebviewOptions options) {
  record("create_webview " + std::to_string(window.value) + " " + options.label);
  if (fail_create_webview)
    return fail(*fail_create_webview);
  Window* found = windows_.find(window);
  if (found == nullptr)
    return fail("the window of the web view does not exist");
  // A second web view for the same window replaces the first one's options.
  found->webview_options = std::move(options);
  return {};
}

void TestDesktop::evaluate_in_document(WindowId window, desktop::DocumentId document,
                                       const std::string& script) {
  record("evaluate_in_document " + std::to_string(window.value) + " " +
         std::to_string(document.value) + " " + script);
}

void TestDesktop::evaluate_script(WindowId window, const std::string& script) {
  record("evaluate_script " + std::to_string(window.value) + " " + script);
}

Result<void> TestDesktop::reload(WindowId window) {
  record("reload " + std::to_string(window.value));
  if (fail_reload)
    return fail(*fail_reload);
  return {};
}

std::optional<desktop::WindowState> TestDesktop::window_state(WindowId window) const {
  const auto it = window_states.find(window);
  if (it == window_states.end())
    return std::nullopt;
  return it->second;
}

void TestDesktop::toggle_maximized(WindowId window) {
  record("toggle_maximized " + std::to_string(window.value));
  // For a window without a state the call is recorded and nothing else happens.
  if (auto it = window_states.find(window); it != window_states.end())
    it->second.maximized = !it->second.maximized;
}

Result<void> TestDesktop::start_move_drag(WindowId window) {
  record("start_move_drag " + std::to_string(window.value));
  if (windows_.find(window) == nullptr)
    return fail("the window does not exist");
  if (!scripted_cursor)
    return fail("there is no pointer to move the window with");
  return {};
}

std::optional<desktop::PixelRect> TestDesktop::webview_bounds(WindowId window) const {
  const auto state = window_states.find(window);
  // Needs both a web view and a state, since the size comes from the state a test may have
  // changed.
  if (webview(window) == nullptr || state == window_states.end())
    return std::nullopt;
  return desktop::PixelRect{{0, 0}, state->second.inner_size};
}

Result<void> TestDesktop::toggle_inspector(WindowId window) {
  record("toggle_inspector " + std::to_string(window.value));
  if (webview(window) == nullptr)
    return fail("the window has no web view");
  // erase() returns how many entries it removed: 0 means the inspector was closed, so it is opened
  // now.
  if (!inspectors_open.erase(window))
    inspectors_open.insert(window);
  return {};
}

Result<void> TestDesktop::print(WindowId window) {
  record("print " + std::to_string(window.value));
  if (webview(window) == nullptr)
    return fail("the window has no web view");
  return {};
}

Result<void> TestDesktop::set_zoom(WindowId window, double zoom) {
  record("set_zoom " + std::to_string(window.value));
  if (webview(window) == nullptr)
    return fail("the window has no web view");
  // The recorded text names only the window, so the level itself has to be read from zooms.
  zooms[window] = zoom;
  return {};
}

Result<void> TestDesktop::set_app_menu(const Menu* menu) {
  record(menu != nullptr ? "set_app_menu " + menu->id : "set_app_menu none");
  // A played failure returns before app_menu_ is touched, so the earlier menu stays.
  if (fail_set_app_menu)
    return fail(*fail_set_app_menu);
  if (menu != nullptr) {
    app_menu_ = *menu;
  } else {
    app_menu_.reset();
  }
  return {};
}

Result<void> TestDesktop::set_window_menu(WindowId window, const Menu* menu) {
  record("set_window_menu " + std::to_string(window.value) + " " +
         (menu != nullptr ? menu->id : "none"));
  if (windows_.find(window) == nullptr)
    return fail("failed to find window");
  if (menu != nullptr) {
    // Keeps a copy, so the caller's menu need not outlive the call.
    window_menus_[window] = *menu;
  } else {
    window_menus_.erase(window);
  }
  return {};
}

Result<void> TestDesktop::popup_menu(WindowId window, const Menu& menu,
                                     std::optional<Position> at) {
  record("popup_menu " + std::to_string(window.value) + " " + menu.id);
  if (windows_.find(window) == nullptr)
    return fail("failed to find window");
  popups_.emplace_back(menu, at);
  return {};
}

Result<RgbaImage> TestDesktop::decode_image(std::string_view encoded) const {
  return fail("the test desktop decodes no images (" + std::to_string(encoded.size()) +
              " bytes given)");
}

void TestDesktop::show_about(const desktop::AboutInfo& info) {
  record("show_about " + info.name.value_or(""));
  abouts_.push_back(info);
}

Result<void> TestDesktop::open_with_default(const std::string& target) {
  record("open_with_default " + target);
  if (fail_open)
    return fail(*fail_open);
  return {};
}

Result<void> TestDesktop::open_with_application(const std::string& target,
                                                const std::string& application) {
  record("open_with_application " + target + " with " + application);
  // Shares fail_open with open_with_default(), so one setting makes both fail.
  if (fail_open)
    return fail(*fail_open);
  return {};
}

Result<void> TestDesktop::reveal(const std::vector<std::string>& file_urls) {
  std::string call = "reveal";
  // Two URLs give "reveal <first> <second>", and an empty list gives just "reveal".
  for (const auto& url : file_urls)
    call += " " + url;
  record(std::move(call));
  if (fail_reveal)
    return fail(*fail_reveal);
  return {};
}

}  // namespace vantorel::testing
