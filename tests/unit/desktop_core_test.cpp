// The desktop core's books (desktop/desktop_core.hpp), kept over a stand-in of the toolkit seam
// that draws nothing: a destroyed window goes with its own menu and only when its job runs, a
// window's menu and the application menu are each shown before the one they replace goes, the
// last pop-up is kept until the next and its items reach the core once, the loop handlers and
// web view hooks answer with their defaults where the core gave none, and a script asked for
// off the main thread runs on it.
#include "desktop/desktop_core.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "desktop/body_allowance.hpp"
#include "desktop/default_answers.hpp"

namespace vantorel::desktop {
namespace {

// What of the stand-in's menus is alive, by name, so a test sees when the core lets one go.
using Alive = std::set<std::string>;

// Puts its name in the shared set while it lives, so the set shows the moment the core lets the
// menu go. The set holds each name once: if two live menus shared a name, the first to go would
// erase the entry for both, so menus alive together need different ids.
class StandInMenu final : public ToolkitMenu {
 public:
  StandInMenu(std::string name, Alive& alive) : name_(std::move(name)), alive_(alive) {
    alive_.insert(name_);
  }
  ~StandInMenu() override { alive_.erase(name_); }
  // A copy would erase the name when it went, while the original was still alive.
  StandInMenu(const StandInMenu&) = delete;
  StandInMenu& operator=(const StandInMenu&) = delete;
  const std::string& name() const { return name_; }

 private:
  std::string name_;
  Alive& alive_;
};

class StandInWebview final : public ToolkitWebview {
 public:
  void evaluate_script(const std::string& script) override {
    // The thread id is taken when the script runs, not when it was asked for, which lets a test
    // tell a script handed over to the main thread from one run where it was requested.
    scripts.emplace_back(script, std::this_thread::get_id());
  }
  void evaluate_in_document(DocumentId, const std::string&) override {}
  Result<void> reload() override { return {}; }
  void set_zoom(double) override {}
  // Counted rather than flagged, so a test can require exactly one detachment.
  void detach_hooks() override { ++detached; }

  std::vector<std::pair<std::string, std::thread::id>> scripts;
  int detached = 0;
};

// Keeps two moments apart: destroy() marks the window gone and reports it, while the name leaves
// the set only when the core frees the object. The tests of delayed release rest on that gap.
class StandInWindow final : public ToolkitWindow {
 public:
  StandInWindow(WindowEvents events, Alive& alive, std::string name)
      : events(std::move(events)), alive_(alive), name_(std::move(name)) {
    alive_.insert(name_);
  }
  ~StandInWindow() override { alive_.erase(name_); }
  StandInWindow(const StandInWindow&) = delete;
  StandInWindow& operator=(const StandInWindow&) = delete;

  bool destroyed() const override { return gone; }
  // Null until make_webview fills it. The narrower return type lets tests read the recorded
  // scripts without a cast.
  StandInWebview* webview() const override { return view.get(); }
  bool visible() const override { return true; }
  void show_if_pending() override {}
  void request_close() override {
    // The core's answer decides: true goes on to destroy(), false leaves the window as it was.
    if (events.on_close_requested())
      destroy();
  }
  // As a toolkit does: the window reports its destruction from inside it.
  void destroy() override {
    // Set before the report, so whatever the core asks of this window from inside on_destroyed
    // already sees it as destroyed.
    gone = true;
    events.on_destroyed();
  }
  void toggle_maximized() override {}
  WindowState state() const override { return {}; }
  std::optional<PixelRect> webview_bounds() const override { return std::nullopt; }
  Result<void> begin_move_drag() override { return {}; }

  WindowEvents events;
  std::unique_ptr<StandInWebview> view;
  bool gone = false;

 private:
  Alive& alive_;
  std::string name_;
};

// Drives the core without a real event loop: jobs wait in a plain queue, and the test's steps are
// run one by one with the queue emptied after each, so the order of events is the same on every
// run.
class StandInDesktop final : public DesktopCore {
 public:
  StandInDesktop() = default;
  // The release has to happen here and not in the base destructor: windows and menus erase their
  // names from `alive` as they go, and that member no longer exists once this class's part has
  // been torn down.
  ~StandInDesktop() override { release_all(); }
  StandInDesktop(const StandInDesktop&) = delete;
  StandInDesktop& operator=(const StandInDesktop&) = delete;

  // What the toolkit showed, in order: "app <menu>", "window <id> <menu>", "popup <menu>", each
  // with the menus alive at that moment.
  std::vector<std::pair<std::string, Alive>> shown;
  Alive alive;
  // Steps the loop runs after the posted jobs before them; the loop stops when none are left.
  std::vector<std::function<void()>> steps;

  // Runs until nothing is queued, including jobs posted by the jobs themselves. Each batch is
  // moved out first, because a job that posts another would otherwise grow the vector being
  // iterated.
  void run_posted() {
    while (!jobs_.empty()) {
      auto jobs = std::move(jobs_);
      // A moved-from vector may hold anything valid; clearing it makes sure no job of the batch
      // runs twice.
      jobs_.clear();
      for (auto& job : jobs)
        job();
    }
  }
  // The id must still be known to the core, as the result of find() is dereferenced unchecked.
  StandInWindow& window(WindowId id) { return *static_cast<StandInWindow*>(find(id)); }
  // Plays the toolkit's part when the user picks an item of a pop-up.
  void choose_popup_item(const std::string& item) { report_menu_item(item); }
  const LoopHandlers& current_handlers() const { return handlers(); }

  std::optional<MonitorInfo> opening_monitor() const override { return std::nullopt; }
  std::vector<Monitor> monitors() const override { return {}; }
  std::optional<PixelPoint> cursor_position() const override { return std::nullopt; }
  Result<void> toggle_inspector(WindowId) override { return {}; }
  Result<void> print(WindowId) override { return {}; }
  std::string app_display_name() const override { return "Vantorel"; }
  void show_about(const AboutInfo&) override {}
  Result<RgbaImage> decode_image(std::string_view) const override { return fail("no images"); }
  Result<void> open_with_default(const std::string&) override { return {}; }
  Result<void> open_with_application(const std::string&, const std::string&) override { return {}; }
  Result<void> reveal(const std::vector<std::string>&) override { return {}; }

 private:
  // Nothing locks the queue, so a test that posts from another thread must join that thread before
  // the main thread touches the queue again.
  void queue_job(std::function<void()> job) override { jobs_.push_back(std::move(job)); }
  // The delay is ignored: a delayed job runs in posting order with the rest, and no test has to
  // wait for a clock.
  void queue_job_after(std::chrono::milliseconds, std::function<void()> job) override {
    jobs_.push_back(std::move(job));
  }
  // Jobs posted before the loop run first, then each step followed by the jobs it caused. A stop
  // is looked at only between steps, so what the quitting step posted still runs and the steps
  // after it do not.
  void run_toolkit_loop() override {
    // Cleared on entry, or a stop left from an earlier run would keep this one from running its
    // steps.
    stopped_ = false;
    run_posted();
    for (std::size_t i = 0; i < steps.size() && !stopped_; ++i) {
      steps[i]();
      run_posted();
    }
  }
  void stop_toolkit_loop() override { stopped_ = true; }
  std::unique_ptr<ToolkitWindow> make_window(WindowId id, const WindowOptions&,
                                             WindowEvents events) override {
    // Window 1 appears in the set as "window 1", the form the tests look for.
    return std::make_unique<StandInWindow>(std::move(events), alive,
                                           "window " + std::to_string(id.value));
  }
  std::optional<std::string> engine_version() const override { return "1.0"; }
  Result<void> make_webview(WindowId, ToolkitWindow& window, WebviewOptions options,
                            std::function<void(const DragEvent&)>) override {
    options_ = std::move(options);
    static_cast<StandInWindow&>(window).view = std::make_unique<StandInWebview>();
    return {};
  }
  std::unique_ptr<ToolkitMenu> make_menu(const Menu& menu) override {
    return std::make_unique<StandInMenu>(menu.id, alive);
  }
  // The set is copied at the moment of showing, so an entry names both the old and the new menu if
  // the core still holds the one being replaced.
  void show_app_menu() override { shown.emplace_back("app " + name_of(app_menu()), alive); }
  // menu_for() also covers a window without a menu of its own: the name recorded is then that of
  // the application menu, as in "window 1 app".
  void show_window_menu(WindowId id, ToolkitWindow&) override {
    shown.emplace_back("window " + std::to_string(id.value) + " " + name_of(menu_for(id)), alive);
  }
  Result<void> show_popup(ToolkitWindow&, const Menu& menu, std::optional<Position>,
                          std::unique_ptr<ToolkitMenu>& popup) override {
    // The new menu is built before the assignment frees whatever `popup` still held, so with
    // different ids the old name is gone and the new one present when the set is copied below.
    popup = std::make_unique<StandInMenu>(menu.id, alive);
    shown.emplace_back("popup " + menu.id, alive);
    return {};
  }
  // The cast holds because the menus this desktop makes are all StandInMenu. Null, when no menu is
  // set, reads as "none".
  static std::string name_of(const ToolkitMenu* menu) {
    return menu != nullptr ? static_cast<const StandInMenu*>(menu)->name() : "none";
  }

  std::vector<std::function<void()>> jobs_;
  bool stopped_ = false;
  WebviewOptions options_;
};

// One menu with one item whose id is derived from the menu's: menu_named("second") holds
// "second.item".
Menu menu_named(const std::string& id) {
  return Menu{id, {PlainItem{id + ".item", "Item", true, std::nullopt}}};
}

TEST(DesktopCore, ADestroyedWindowGoesWithItsOwnMenuOnlyWhenItsJobRuns) {
  StandInDesktop desktop;
  const Menu app = menu_named("app");
  const Menu own = menu_named("own");
  ASSERT_TRUE(desktop.set_app_menu(&app));
  const WindowId first = desktop.create_window({}).value();
  const WindowId second = desktop.create_window({}).value();
  ASSERT_TRUE(desktop.set_window_menu(first, &own));
  std::vector<WindowId> destroyed;
  desktop.steps = {
      [&] {
        // on_destroyed below runs inside this call, so its checks come before the ones that follow
        // here. The job that frees the window runs only once this step has returned.
        desktop.destroy_window(first);
        // Still held until the job its destruction posted runs, its menu with it.
        EXPECT_TRUE(desktop.alive.contains("window 1"));
        EXPECT_TRUE(desktop.alive.contains("own"));
      },
      [&] { desktop.quit(0); },
  };

  LoopHandlers handlers;
  handlers.on_destroyed = [&](WindowId id) {
    destroyed.push_back(id);
    // Reported from inside the destruction: the window and its menu are still held, but the
    // window is no longer found.
    EXPECT_TRUE(desktop.alive.contains("window 1"));
    EXPECT_TRUE(desktop.alive.contains("own"));
    EXPECT_FALSE(desktop.is_window_visible(first));
    EXPECT_FALSE(desktop.set_window_menu(first, nullptr));
  };
  EXPECT_EQ(desktop.run_loop(std::move(handlers)), 0);

  // A single entry: freeing the window later does not report it a second time.
  EXPECT_EQ(destroyed, std::vector<WindowId>{first});
  // The application menu and the other window outlive the release; only what belonged to the first
  // window went.
  EXPECT_EQ(desktop.alive, (Alive{"app", "window 2"}));
  EXPECT_TRUE(desktop.is_window_visible(second));
}

TEST(DesktopCore, AMenuGoesOnlyAfterTheOneReplacingItIsShown) {
  StandInDesktop desktop;
  const Menu app = menu_named("app");
  const Menu next_app = menu_named("next-app");
  const Menu own = menu_named("own");
  const Menu next_own = menu_named("next-own");
  ASSERT_TRUE(desktop.set_app_menu(&app));
  const WindowId window = desktop.create_window({}).value();
  ASSERT_TRUE(desktop.set_window_menu(window, &own));
  ASSERT_TRUE(desktop.set_window_menu(window, &next_own));
  // Null takes away the window's own menu, and the window falls back to the application menu,
  // shown while next-own is still alive.
  ASSERT_TRUE(desktop.set_window_menu(window, nullptr));
  ASSERT_TRUE(desktop.set_app_menu(&next_app));
  ASSERT_TRUE(desktop.set_app_menu(nullptr));

  const std::vector<std::pair<std::string, Alive>> expected{
      {"app app", {"app"}},
      {"window 1 own", {"app", "window 1", "own"}},
      {"window 1 next-own", {"app", "window 1", "own", "next-own"}},
      {"window 1 app", {"app", "window 1", "next-own"}},
      {"app next-app", {"app", "window 1", "next-app"}},
      {"app none", {"window 1", "next-app"}},
  };
  // Six menu changes, six entries: comparing the whole list also proves that creating the window
  // showed nothing by itself.
  EXPECT_EQ(desktop.shown, expected);
  EXPECT_EQ(desktop.alive, Alive{"window 1"});

  // An id no window was given: the call fails with a message rather than showing the menu
  // anywhere.
  const auto missing = desktop.set_window_menu(WindowId{99}, &own);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message, "failed to find window");
}

TEST(DesktopCore, ThePopUpIsKeptUntilTheNextAndItsItemReachesTheCoreOnce) {
  StandInDesktop desktop;
  const WindowId window = desktop.create_window({}).value();
  const Menu first = menu_named("first");
  const Menu second = menu_named("second");

  // A pop-up needs a web view in the window. This refusal never reaches show_popup, which is why
  // only two entries are counted at the end.
  const auto without_view = desktop.popup_menu(window, first, std::nullopt);
  ASSERT_FALSE(without_view);
  EXPECT_EQ(without_view.error().message, "failed to find webview");
  ASSERT_TRUE(desktop.create_webview(window, {}));

  std::vector<std::string> chosen;
  desktop.steps = {
      [&] {
        // A failed ASSERT leaves only this lambda, so the loop still goes on to the step that
        // quits.
        ASSERT_TRUE(desktop.popup_menu(window, first, Position{3, 4}));
        ASSERT_TRUE(desktop.popup_menu(window, second, std::nullopt));
        desktop.choose_popup_item("second.item");
        // Posted, not called in place: the core may replace the very menu it came from.
        EXPECT_TRUE(chosen.empty());
      },
      [&] { desktop.quit(0); },
  };
  LoopHandlers handlers;
  handlers.on_menu_item = [&](const std::string& item) { chosen.push_back(item); };
  desktop.run_loop(std::move(handlers));

  EXPECT_EQ(chosen, std::vector<std::string>{"second.item"});
  ASSERT_EQ(desktop.shown.size(), 2u);
  // The last pop-up is still held once the loop has ended; the one before it is not.
  EXPECT_TRUE(desktop.alive.contains("second"));
  EXPECT_FALSE(desktop.alive.contains("first"));
}

TEST(DesktopCore, OutsideTheLoopTheHandlersAreTheDesktopsOwnDefaults) {
  StandInDesktop desktop;
  const WindowId before = desktop.create_window({}).value();
  ASSERT_TRUE(desktop.create_webview(before, {}));
  // Before the loop: a close request is granted and its destruction reaches no one.
  StandInWindow& closing = desktop.window(before);
  // The window is destroyed here, but the job that frees it waits for the loop, so `closing` can
  // still be read below.
  desktop.request_close(before);
  EXPECT_TRUE(closing.gone) << "a close with no core to ask was refused";

  int destroyed = 0;
  int terminated = 0;
  const WindowId during = desktop.create_window({}).value();
  ASSERT_TRUE(desktop.create_webview(during, {}));
  desktop.steps = {[&] { desktop.quit(7); }};
  LoopHandlers handlers;
  handlers.on_destroyed = [&](WindowId) { ++destroyed; };
  handlers.on_terminate = [&] { ++terminated; };
  // The code given to quit() comes back as the loop's result.
  EXPECT_EQ(desktop.run_loop(std::move(handlers)), 7);
  EXPECT_EQ(desktop.window(during).view->detached, 1) << "the web view's hooks outlived the loop";

  // After the loop the core's handlers are gone: the defaults answer, and call nothing of it.
  desktop.destroy_window(during);
  // The handlers must stay callable after the loop, since a toolkit may still report something
  // late.
  desktop.current_handlers().on_terminate();
  desktop.current_handlers().on_menu_item("late");
  // Zero covers both windows: the first was destroyed before these handlers were in place, the
  // second after they were dropped.
  EXPECT_EQ(destroyed, 0);
  EXPECT_EQ(terminated, 0);
}

TEST(DesktopCore, AScriptAskedForOffTheMainThreadRunsOnIt) {
  StandInDesktop desktop;
  const WindowId window = desktop.create_window({}).value();
  ASSERT_TRUE(desktop.create_webview(window, {}));
  // Joined at once, so the request is complete and queued before the main thread goes on.
  std::thread([&] { desktop.evaluate_script(window, "late()"); }).join();
  // Asked for on the main thread, this one runs in place and so overtakes the script queued before
  // it.
  desktop.evaluate_script(window, "now()");
  const auto& scripts = desktop.window(window).view->scripts;
  ASSERT_EQ(scripts.size(), 1u);
  EXPECT_EQ(scripts[0].first, "now()");

  // Emptying the queue by hand is enough; the hand-over does not need a running loop.
  desktop.run_posted();
  ASSERT_EQ(scripts.size(), 2u);
  EXPECT_EQ(scripts[1].first, "late()");
  EXPECT_EQ(scripts[1].second, std::this_thread::get_id());
}

TEST(DefaultAnswers, AQuestionWithoutAHookGetsTheRefusingAnswer) {
  const WebviewHooks hooks = with_default_answers({});
  // Navigation is the one let through when no hook is given; downloads and permission requests are
  // turned down.
  EXPECT_EQ(hooks.on_navigation("https://elsewhere.example/"), NavigationDecision::Allow);
  EXPECT_EQ(hooks.on_download("https://elsewhere.example/f.zip"), DownloadDecision::Cancel);
  EXPECT_EQ(hooks.on_permission_request({PermissionKind::Camera, "https://a.example/"}).decision,
            PermissionDecision::Deny);
  LoadFailure failure;
  failure.url = "https://a.example/";
  EXPECT_FALSE(hooks.on_load_failed(failure));
  struct DialogCase {
    ScriptDialogKind kind;
    bool confirmed;
  };
  // Only the question about leaving a page is confirmed by default. None of the answers carries
  // text, not even the one to a prompt.
  for (const auto& [kind, confirmed] :
       {DialogCase{ScriptDialogKind::Alert, false}, DialogCase{ScriptDialogKind::Confirm, false},
        DialogCase{ScriptDialogKind::Prompt, false},
        DialogCase{ScriptDialogKind::LeavePage, true}}) {
    const ScriptDialogAnswer answer = hooks.on_script_dialog({kind, "?"});
    EXPECT_EQ(answer.confirmed, confirmed) << static_cast<int>(kind);
    EXPECT_FALSE(answer.text) << static_cast<int>(kind);
  }

  // A hook the core gave stays its own.
  WebviewHooks given;
  // Refuse differs from the default Allow, so the result shows which of the two hooks answered.
  given.on_navigation = [](const std::string&) { return NavigationDecision::Refuse; };
  EXPECT_EQ(with_default_answers(std::move(given)).on_navigation("x:"), NavigationDecision::Refuse);
}

// An allowance of 0 means the body is not read, even when its length is 0. Otherwise the limit is
// inclusive: 10 of 10 is complete, 11 of 10 is too large.
TEST(BodyAllowance, TheBodysStateFollowsFromTheAllowanceAndTheLengthKnown) {
  struct Case {
    std::size_t allowance;
    std::size_t length;
    BodyState state;
  };
  for (const auto& [allowance, length, state] : {
           Case{0, 0, BodyState::NotRead},
           Case{0, 5, BodyState::NotRead},
           Case{10, 0, BodyState::Complete},
           Case{10, 10, BodyState::Complete},
           Case{10, 11, BodyState::TooLarge},
       }) {
    EXPECT_EQ(body_state_for(allowance, length), state) << allowance << " " << length;
  }

  SchemeEndpoint endpoint;
  SchemeRequest head{"POST", "ipc://localhost/x", {}, {}, BodyState::Complete};
  EXPECT_EQ(body_allowance_of(endpoint, head), 0u) << "an endpoint that reads no bodies";
  // The allowance is chosen per request: a POST gets 64 and anything else 1, so 64 below shows
  // that the function was given this very request.
  endpoint.body_allowance = [](SchemeRequest& request) {
    return request.method == "POST" ? std::size_t{64} : std::size_t{1};
  };
  EXPECT_EQ(body_allowance_of(endpoint, head), 64u);
}

}  // namespace
}  // namespace vantorel::desktop
