// A desktop with no display for unit tests. It records every call the core makes, in order, as
// short texts ("create_window main", "quit 0", ...), and lets a test play the desktop's part:
// fire the loop's events, click a close button, end a web content process, choose menu items.
//
// run_loop() raises ready as its first iteration, then runs queued steps and posted jobs in
// order until quit() is called, and returns the code given to quit(). A loop whose queue runs
// dry without quit() would wait for ever on a real desktop; here it returns kIdleCode instead.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "desktop/desktop.hpp"
#include "desktop/lifetime_contract.hpp"
#include "desktop/window_table.hpp"
#include "tests/unit/id_literals.hpp"

namespace vantorel::testing {

class TestDesktop : public desktop::Desktop {
 public:
  static constexpr int kIdleCode = -1;

  TestDesktop();

  // --- What the core did ----------------------------------------------------------------------
  std::vector<std::string> calls() const;
  // The calls whose text starts with the prefix.
  std::vector<std::string> calls_starting(const std::string& prefix) const;
  // The options of the web view created in that window; nullptr when none was created.
  const desktop::WebviewOptions* webview(desktop::WindowId window) const;
  const desktop::WindowOptions* window(desktop::WindowId window) const;
  std::vector<desktop::WindowId> windows() const;
  const std::optional<Menu>& app_menu() const { return app_menu_; }
  // The menus given to windows of their own, by window.
  const std::map<desktop::WindowId, Menu>& window_menus() const { return window_menus_; }
  // Every menu shown as a pop-up, with where it was asked for.
  const std::vector<std::pair<Menu, std::optional<Position>>>& popups() const { return popups_; }
  const std::vector<desktop::AboutInfo>& abouts() const { return abouts_; }

  // --- Scripting the desktop ------------------------------------------------------------------
  // Queues a step to run inside the loop, after ready and the steps queued before it.
  void then(std::function<void()> step);
  // The user clicks the window's close button: the core is asked, and on its yes the window is
  // destroyed (reported synchronously, as GTK does).
  void click_close(desktop::WindowId window);
  // Reports a destruction without touching the desktop's own windows.
  void report_destroyed(desktop::WindowId window);
  void terminate();
  void reopen(bool has_visible_windows);
  void choose_menu_item(const std::string& item_id);
  void drag(desktop::WindowId window, const desktop::DragEvent& event);
  void page_load(desktop::WindowId window, desktop::PageLoadEvent event, const std::string& url);
  desktop::NavigationDecision navigate(desktop::WindowId window, const std::string& url);
  void end_web_process(desktop::WindowId window);
  // The window's page could not be loaded (refused, unless the failure says otherwise): the
  // page the core shows in its place, if any. The network came back.
  std::optional<desktop::FailurePage> fail_load(desktop::WindowId window, const std::string& url,
                                                const std::string& message);
  std::optional<desktop::FailurePage> fail_load(desktop::WindowId window,
                                                const desktop::LoadFailure& failure);
  void network_available();
  // Runs the jobs given to post_to_main_after, as if their delays had passed.
  void run_delayed();
  std::size_t delayed_count() const;
  // Runs the jobs posted to the main thread so far (outside run_loop).
  void run_posted();

  // --- Scripted answers ----------------------------------------------------------------------
  // Two monitors side by side: "DP-1" (primary, 1920 x 1080 at scale 1, a 32-pixel panel on
  // top) and "HDMI-1" (2560 x 1440 at scale 2) to its right.
  std::vector<desktop::Monitor> scripted_monitors;
  std::optional<desktop::PixelPoint> scripted_cursor = desktop::PixelPoint{100, 200};
  // What window_state() reports. create_window fills it from the settings: the inner area at
  // the chosen position (or 0, 0) with the settings' size, a 30-pixel title bar above it, scale
  // 1, and the settings' flags. Tests may change it; toggle_maximized flips `maximized`.
  std::map<desktop::WindowId, desktop::WindowState> window_states;
  // What webview_bounds() reports for every window with a web view: the whole inner area.
  // Zoom levels set by set_zoom, by window.
  std::map<desktop::WindowId, double> zooms;
  std::set<desktop::WindowId> inspectors_open;

  // --- Failures to play -----------------------------------------------------------------------
  std::optional<std::string> fail_create_window;
  std::optional<std::string> fail_create_webview;
  std::optional<std::string> fail_reload;
  std::optional<std::string> fail_set_app_menu;
  // Set before the loop runs; read from worker threads.
  std::optional<std::string> fail_open;
  std::optional<std::string> fail_reveal;

  // --- desktop::Desktop -----------------------------------------------------------------------
  bool on_main_thread() const override;
  void post_to_main(std::function<void()> job) override;
  void post_to_main_after(std::chrono::milliseconds delay, std::function<void()> job) override;
  int run_loop(desktop::LoopHandlers handlers) override;
  void quit(int code) override;
  std::optional<desktop::MonitorInfo> opening_monitor() const override;
  Result<desktop::WindowId> create_window(const desktop::WindowOptions& options) override;
  void request_close(desktop::WindowId window) override;
  void destroy_window(desktop::WindowId window) override;
  bool is_window_visible(desktop::WindowId window) const override;
  Result<void> create_webview(desktop::WindowId window, desktop::WebviewOptions options) override;
  void evaluate_script(desktop::WindowId window, const std::string& script) override;
  void evaluate_in_document(desktop::WindowId window, desktop::DocumentId document,
                            const std::string& script) override;
  Result<void> reload(desktop::WindowId window) override;
  std::optional<desktop::WindowState> window_state(desktop::WindowId window) const override;
  std::vector<desktop::Monitor> monitors() const override { return scripted_monitors; }
  std::optional<desktop::PixelPoint> cursor_position() const override { return scripted_cursor; }
  void toggle_maximized(desktop::WindowId window) override;
  Result<void> start_move_drag(desktop::WindowId window) override;
  std::optional<desktop::PixelRect> webview_bounds(desktop::WindowId window) const override;
  Result<void> toggle_inspector(desktop::WindowId window) override;
  Result<void> print(desktop::WindowId window) override;
  Result<void> set_zoom(desktop::WindowId window, double zoom) override;
  std::string app_display_name() const override { return "Vantorel"; }
  Result<void> set_app_menu(const Menu* menu) override;
  Result<void> set_window_menu(desktop::WindowId window, const Menu* menu) override;
  Result<void> popup_menu(desktop::WindowId window, const Menu& menu,
                          std::optional<Position> at) override;
  void show_about(const desktop::AboutInfo& info) override;
  // Decodes nothing: images come from raw pixels in tests of the core.
  Result<RgbaImage> decode_image(std::string_view encoded) const override;
  // Recorded as "open_with_default <target>", "open_with_application <target> with <app>" and
  // "reveal" followed by " <url>" for each item.
  Result<void> open_with_default(const std::string& target) override;
  Result<void> open_with_application(const std::string& target,
                                     const std::string& application) override;
  Result<void> reveal(const std::vector<std::string>& file_urls) override;

 private:
  // A window of this desktop: its options, and its web view's once it has one.
  struct Window {
    desktop::WindowOptions options;
    std::optional<desktop::WebviewOptions> webview_options;
    bool gone = false;
    bool destroyed() const { return gone; }
    desktop::WebviewOptions* webview() { return webview_options ? &*webview_options : nullptr; }
  };

  void record(std::string call);
  std::function<void()> next_job();
  // Queues a job of the desktop's own, which is not recorded as a call.
  void queue(std::function<void()> job);
  // The web view of the window; throws when there is none.
  desktop::WebviewOptions& webview_at(desktop::WindowId window);
  const desktop::LoopHandlers& handlers() const { return contract_.handlers(); }
  void let_go_of_the_core();

  desktop::LifetimeContract contract_;
  mutable std::mutex mutex_;  // guards calls_ and jobs_, which other threads may touch
  std::vector<std::string> calls_;
  std::deque<std::function<void()>> jobs_;
  std::vector<std::function<void()>> delayed_;
  desktop::WindowTable<Window> windows_{
      [this](std::function<void()> job) { queue(std::move(job)); }};
  std::optional<Menu> app_menu_;
  std::map<desktop::WindowId, Menu> window_menus_;
  std::vector<std::pair<Menu, std::optional<Position>>> popups_;
  std::vector<desktop::AboutInfo> abouts_;
};

}  // namespace vantorel::testing
