// Windows made at ready and what their web views' hooks do: page loads with the pending script
// queue, navigation decisions, and reloads after the web content process ends.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>

#include "bridge/page_scripts.hpp"
#include "content/schemes.hpp"
#include "shell/side_buttons.hpp"
#include "shell/window_builder.hpp"
#include "tests/unit/log_capture.hpp"
#include "tests/unit/shell_fixture.hpp"

namespace vantorel::testing {
namespace {

using desktop::NavigationDecision;
using desktop::PageLoadEvent;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Covers which windows are made, what their web views are given, and what remains of that after
// the loop has ended. The callback checks what exists only while the loop runs, and the rest is
// checked once run has returned.
TEST(WindowsAtReady, OnlyWindowsMarkedCreateAreMadeInOrderWithTheirWebViews) {
  ShellRun shell;
  std::string invoke_key;
  auto main = test_window("main");
  main.center = true;
  auto hidden = test_window("hidden");
  hidden.create = false;
  shell.windows = {main, hidden, test_window("third")};
  auto config = shell.config();
  CommandGroup scripted;
  scripted.name = "scripted";
  scripted.page_script = "window.__group = 1;";
  config.groups.push_back(std::move(scripted));
  // The callback runs inside the loop started by run below. A failing ASSERT in it leaves only the
  // callback, not the test, so the checks after run are still reached.
  shell.desktop.then([&] {
    // While the loop runs the web view has the app scheme's handler and the bridge's; afterwards
    // the desktop has let go of them.
    const auto* options = shell.desktop.webview(1_window);
    // The pointer is tested first because every check below reads through it.
    ASSERT_NE(options, nullptr);
    ASSERT_EQ(options->scheme_handlers.size(), 2u);
    EXPECT_EQ(options->scheme_handlers[0].scheme, kAppScheme);
    EXPECT_FALSE(options->scheme_handlers[0].body_allowance);  // never reads a body
    EXPECT_EQ(options->scheme_handlers[1].scheme, kIpcScheme);
    EXPECT_TRUE(options->scheme_handlers[1].body_allowance);
    // Only the bridge's scheme is kept to the shell's own pages: with a front end that is no
    // URL, those of the app scheme's origin.
    EXPECT_EQ(options->guarded_schemes,
              (std::map<std::string, desktop::OriginRules>{{kIpcScheme, {kAppSchemeOrigin, {}}}}));
    // The key is part of the bridge's scripts, so it is kept here to render the expected scripts
    // after the loop has ended.
    invoke_key = shell.app->invoke_key();
    shell.desktop.terminate();
  });
  EXPECT_EQ(shell.run(std::move(config)), 0);

  // Window ids count the windows really made, so "third" gets 2 because "hidden" is skipped. Each
  // web view is made right after its own window, before the next window.
  EXPECT_THAT(shell.desktop.calls_starting("create_"),
              ElementsAre("create_window main", "create_webview 1 main", "create_window third",
                          "create_webview 2 third"));
  const auto* options = shell.desktop.webview(1_window);
  ASSERT_NE(options, nullptr);
  EXPECT_EQ(options->url, "http://127.0.0.1:9/login");
  // The bridge's scripts, rendered for this window, then the groups' scripts, each wrapped; all
  // for top-level documents only.
  const auto bridge = bridge_scripts({invoke_key, "main", "main"});
  // The one extra script is that of the "scripted" group. Its place at the end lets a group's
  // script rely on what the bridge's scripts have set up.
  ASSERT_EQ(options->page_scripts.size(), bridge.size() + 1);
  for (std::size_t i = 0; i < bridge.size(); ++i)
    EXPECT_EQ(options->page_scripts[i].source, bridge[i]) << i;
  EXPECT_EQ(options->page_scripts.back().source, "(function () { window.__group = 1; })();");
  for (const auto& script : options->page_scripts)
    EXPECT_EQ(script.frames, desktop::FrameScope::MainFrameOnly);
  // The same list held two handlers while the loop ran.
  EXPECT_TRUE(options->scheme_handlers.empty());
  // Placement comes from the window settings (800 x 600, centred) and the desktop's primary
  // monitor (1920 x 1080).
  const desktop::WindowOptions* window = shell.desktop.window(1_window);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->settings.label, "main");
  // Centring halves the room left over: (1920 - 800) / 2 = 560 and (1080 - 600) / 2 = 240.
  EXPECT_EQ(window->position, (Position{560, 240}));
}

// The failure comes before the application counts as ready, so groups hear neither ready nor exit.
// The code 101 is both handed to the desktop's quit and returned from run.
TEST(WindowsAtReady, AWindowThatCannotBeMadeEndsTheLoopWith101AndNoExitEvent) {
  ShellRun shell;
  shell.desktop.fail_create_window = "no display";
  EXPECT_EQ(shell.run(), 101);
  EXPECT_EQ(shell.err.str(), "Failed to setup app: no display\n");
  EXPECT_THAT(shell.desktop.calls_starting("quit"), ElementsAre("quit 101"));
  EXPECT_THAT(shell.events(), IsEmpty());  // no ready, no exit
}

// The window already exists when its web view is refused, so it has to be destroyed again. That
// must not pass for the user closing the last window, which is why the groups hear no event.
TEST(WindowsAtReady, AWebViewThatCannotBeMadeReleasesItsWindowWithoutAnExitRequest) {
  ShellRun shell;
  shell.desktop.fail_create_webview = "web view refused";
  EXPECT_EQ(shell.run(), 101);
  EXPECT_EQ(shell.err.str(), "Failed to setup app: web view refused\n");
  EXPECT_THAT(shell.desktop.calls_starting("destroy_window"), ElementsAre("destroy_window 1"));
  EXPECT_THAT(shell.events(), IsEmpty());
}

// An error from the setup hook gets a prefix of its own between the general one and the message,
// which tells it from a window that could not be made.
TEST(WindowsAtReady, TheApplicationsSetupHookErrorIsNamed) {
  ShellRun shell;
  auto config = shell.config();
  config.setup = [](Application&) -> Result<void> { return fail("no tray"); };
  EXPECT_EQ(shell.run(std::move(config)), 101);
  EXPECT_EQ(shell.err.str(), "Failed to setup app: error encountered during setup hook: no tray\n");
}

// The first loop checks how the text value is read, with a null pointer for a variable that is not
// set. The second checks that the resulting flag reaches the web view in both states, so a
// constant answer would fail one of the two runs.
TEST(WindowsAtReady, WebAutomationIsAskedForOnlyByExactlyTrueAndReachesEveryWebView) {
  const struct {
    const char* value;
    bool expected;
  } cases[] = {{"true", true}, {"TRUE", false}, {"1", false}, {"", false}, {nullptr, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value ? c.value : "(unset)");
    EXPECT_EQ(asks_for_web_automation(c.value), c.expected);
  }
  for (const bool asked : {true, false}) {
    ShellRun shell;
    auto config = shell.config();
    config.web_automation = asked;
    shell.desktop.then([&] { shell.desktop.terminate(); });
    EXPECT_EQ(shell.run(std::move(config)), 0);
    // The web view's options can still be read after the loop has ended; only their scheme
    // handlers are gone by then.
    EXPECT_EQ(shell.desktop.webview(1_window)->web_automation, asked);
  }
}

// Without any setup by the test, a confirm dialog is answered as not confirmed, a download is
// cancelled, a camera request is left to the user and a new window request opens no window of the
// shell.
TEST(PageRequests, TheWebViewCarriesTheShellsAnswersAndPassesSideButtonsToThePage) {
  ShellRun shell;
  shell.desktop.then([&] {
    const auto* options = shell.desktop.webview(1_window);
    ASSERT_NE(options, nullptr);
    // The hooks are checked before they are called, so a missing one shows up as a failed check
    // here and not as a call to an empty function.
    ASSERT_TRUE(options->hooks.on_script_dialog && options->hooks.on_new_window &&
                options->hooks.on_download && options->hooks.on_permission_request &&
                options->hooks.on_side_button);
    EXPECT_FALSE(
        options->hooks.on_script_dialog({desktop::ScriptDialogKind::Confirm, "?"}).confirmed);
    EXPECT_EQ(options->hooks.on_download("http://127.0.0.1:9/file.zip"),
              desktop::DownloadDecision::Cancel);
    EXPECT_EQ(options->hooks
                  .on_permission_request({desktop::PermissionKind::Camera, "http://127.0.0.1:9/"})
                  .decision,
              desktop::PermissionDecision::AskUser);
    // This hook's effect is seen only after the run, where the list of created windows still holds
    // just "main".
    options->hooks.on_new_window("http://127.0.0.1:9/popup");

    desktop::SideButtonEvent press;
    press.button = desktop::SideButton::Forward;
    options->hooks.on_side_button(press);
    shell.desktop.terminate();
  });
  EXPECT_EQ(shell.run(), 0);
  // The expected text comes from side_button_script for an equal event, so this checks that the
  // press reaches web view 1 and leaves the script's wording free to change.
  EXPECT_THAT(shell.desktop.calls_starting("evaluate_script"),
              ElementsAre("evaluate_script 1 " + side_button_script([] {
                            desktop::SideButtonEvent press;
                            press.button = desktop::SideButton::Forward;
                            return press;
                          }())));
  EXPECT_THAT(shell.desktop.calls_starting("create_window"), ElementsAre("create_window main"));
}

// A group that journals its page-load and navigation hooks and refuses URLs containing `refuse`.
CommandGroup watching_group(const std::string& name, const std::string& refuse,
                            const std::shared_ptr<std::vector<std::string>>& journal) {
  // The hooks capture the journal's shared pointer by value, so groups given the same journal
  // write into one list and their entries show the order between groups.
  CommandGroup group;
  group.name = name;
  group.on_page_load = [name, journal](const std::string& label, PageLoadEvent event,
                                       const std::string& url) {
    journal->push_back(name + " " + label +
                       (event == PageLoadEvent::Started ? " started " : " finished ") + url);
  };
  group.on_navigation = [name, refuse, journal](const std::string&, const std::string& url) {
    // The entry is written before the decision, so the journal shows who was asked even when the
    // answer is a refusal.
    journal->push_back(name + " navigation " + url);
    // An empty text is found at position 0 of every string, so without the test for empty a group
    // meant to refuse nothing would refuse every URL.
    return !refuse.empty() && url.find(refuse) != std::string::npos ? NavigationDecision::Refuse
                                                                    : NavigationDecision::Allow;
  };
  return group;
}

// Scripts sent before the page's first commit are held back and run in the order they were sent.
// The two groups, registered as "first" and "second", then show that each load reaches them in
// registry order.
TEST(PageLoads, GroupsHearLoadsInOrderAndThePendingQueueRunsOnceAtTheFirstCommit) {
  ShellRun shell;
  auto config = shell.config();
  config.groups.push_back(watching_group("first", "", shell.journal));
  config.groups.push_back(watching_group("second", "", shell.journal));
  shell.desktop.then([&] {
    // Entries from start-up are dropped, so the positions checked after the run count from here.
    shell.journal->clear();
    // Success here means the script was accepted: the desktop has seen no evaluation yet.
    ASSERT_TRUE(shell.app->evaluate_script("main", "queued(1)"));
    ASSERT_TRUE(shell.app->evaluate_script("main", "queued(2)"));
    EXPECT_THAT(shell.desktop.calls_starting("evaluate_script"), IsEmpty());

    // The start of a load is what releases the queue, and it does not wait for the load to finish.
    shell.desktop.page_load(1_window, PageLoadEvent::Started, "http://127.0.0.1:9/login");
    EXPECT_THAT(shell.desktop.calls_starting("evaluate_script"),
                ElementsAre("evaluate_script 1 queued(1)", "evaluate_script 1 queued(2)"));
    shell.desktop.page_load(1_window, PageLoadEvent::Finished, "http://127.0.0.1:9/login");
    shell.desktop.page_load(1_window, PageLoadEvent::Started, "http://127.0.0.1:9/next");
    // After the first commit scripts run at once, and the queue never runs again.
    ASSERT_TRUE(shell.app->evaluate_script("main", "direct()"));
    EXPECT_THAT(shell.desktop.calls_starting("evaluate_script"),
                ElementsAre("evaluate_script 1 queued(1)", "evaluate_script 1 queued(2)",
                            "evaluate_script 1 direct()"));
    // URLs the engine loads as they are reach the groups unchanged; one that does not parse
    // reaches none.
    shell.desktop.page_load(1_window, PageLoadEvent::Finished, "http://127.0.0.1:9/?q=%FF");
    shell.desktop.page_load(1_window, PageLoadEvent::Finished, "http://127.0.0.1:9/100%#frag%zz");
    shell.desktop.page_load(1_window, PageLoadEvent::Finished, "not a url");
    // An unknown label is reported as a failure and is not queued for a window that might come
    // later.
    EXPECT_FALSE(shell.app->evaluate_script("nobody", "x()"));
    shell.desktop.terminate();
  });
  EXPECT_EQ(shell.run(std::move(config)), 0);
  // Five loads with a URL that parses, heard by two groups, make ten entries.
  EXPECT_THAT(std::vector<std::string>(shell.journal->begin(), shell.journal->begin() + 10),
              ElementsAre("first main started http://127.0.0.1:9/login",
                          "second main started http://127.0.0.1:9/login",
                          "first main finished http://127.0.0.1:9/login",
                          "second main finished http://127.0.0.1:9/login",
                          "first main started http://127.0.0.1:9/next",
                          "second main started http://127.0.0.1:9/next",
                          "first main finished http://127.0.0.1:9/?q=%FF",
                          "second main finished http://127.0.0.1:9/?q=%FF",
                          "first main finished http://127.0.0.1:9/100%#frag%zz",
                          "second main finished http://127.0.0.1:9/100%#frag%zz"));
  // The exit entry comes directly after those ten, which proves that "not a url" reached no group.
  EXPECT_EQ(shell.journal->at(10), "exit");
}

// The refused texts overlap on purpose: "/blocked-by-first" also contains "/blocked", so both
// groups would refuse that URL, and the journal shows that the second is no longer asked.
TEST(Navigation, TheFirstRefusalInRegistryOrderCancelsAndUnparsableUrlsPass) {
  ShellRun shell;
  auto config = shell.config();
  config.groups.push_back(watching_group("first", "/blocked-by-first", shell.journal));
  config.groups.push_back(watching_group("second", "/blocked", shell.journal));
  shell.desktop.then([&] {
    shell.journal->clear();
    EXPECT_EQ(shell.desktop.navigate(1_window, "https://example.com/ok"),
              NavigationDecision::Allow);
    // The first group lets this URL pass, so the refusal comes from the second.
    EXPECT_EQ(shell.desktop.navigate(1_window, "https://example.com/blocked"),
              NavigationDecision::Refuse);
    EXPECT_EQ(shell.desktop.navigate(1_window, "https://example.com/blocked-by-first"),
              NavigationDecision::Refuse);
    // This text contains "/blocked" and would be refused if a group saw it. It does not parse as a
    // URL, so it is allowed without asking anyone and leaves no journal entry.
    EXPECT_EQ(shell.desktop.navigate(1_window, "no scheme /blocked"), NavigationDecision::Allow);
    shell.desktop.terminate();
  });
  EXPECT_EQ(shell.run(std::move(config)), 0);
  // Two entries each for the first two URLs and one for the third. The release entries follow
  // exit: first the application, then the window, then its web view.
  EXPECT_THAT(*shell.journal,
              ElementsAre("first navigation https://example.com/ok",
                          "second navigation https://example.com/ok",
                          "first navigation https://example.com/blocked",
                          "second navigation https://example.com/blocked",
                          "first navigation https://example.com/blocked-by-first", "exit",
                          "release app", "release window main", "release webview main"));
}

// A hook can be called after its web view has gone. It must then answer without reaching the
// groups, even though the only group here refuses every https URL.
TEST(Navigation, AWebViewThatIsGoneAllows) {
  ShellRun shell;
  auto config = shell.config();
  config.groups.push_back(watching_group("refuser", "https", shell.journal));
  desktop::WebviewOptions kept;
  // The window is allowed to close, but the exit that would follow is prevented. The loop
  // therefore goes on without a window and the second callback gets its turn.
  shell.close_answer = CloseAnswer::Close;
  shell.exit_answer = ExitAnswer::Prevent;
  shell.desktop.then([&] {
    // The options are copied because those of the desktop do not outlast the window, while the
    // test calls the hook afterwards.
    kept = *shell.desktop.webview(1_window);
    EXPECT_EQ(kept.hooks.on_navigation("https://example.com/"), NavigationDecision::Refuse);
    shell.desktop.click_close(1_window);
  });
  shell.desktop.then([&] {
    // The same URL was refused while the window was there, so the changed answer comes from the
    // missing web view alone.
    EXPECT_EQ(kept.hooks.on_navigation("https://example.com/"), NavigationDecision::Allow);
  });
  // Nothing here calls terminate, so the run ends with the test desktop's idle code and not with
  // 0.
  EXPECT_EQ(shell.run(std::move(config)), TestDesktop::kIdleCode);
}

// The first end of the process is answered by a reload at once. The second and third, with no page
// loaded in between, wait 1000 and 2000 ms, which keeps a page that always crashes from reloading
// in a tight loop.
TEST(ContentProcess, TheFirstCrashReloadsAtOnceAndQuickRepeatsWaitLonger) {
  ShellRun shell;
  LogCapture logs;
  shell.desktop.then([&] {
    shell.desktop.end_web_process(1_window);
    EXPECT_THAT(shell.desktop.calls_starting("reload"), ElementsAre("reload 1"));
    // The page takes the process down again right after the reload.
    shell.desktop.end_web_process(1_window);
    // The list is the same as before, so the second reload has not happened yet and only its timer
    // was set.
    EXPECT_THAT(shell.desktop.calls_starting("reload"), ElementsAre("reload 1"));
    EXPECT_THAT(shell.desktop.calls_starting("post_to_main_after"),
                ElementsAre("post_to_main_after 1000"));
    // Delayed work runs only when the test asks for it, so no real time passes.
    shell.desktop.run_delayed();
    EXPECT_THAT(shell.desktop.calls_starting("reload"), ElementsAre("reload 1", "reload 1"));
    shell.desktop.end_web_process(1_window);
    EXPECT_THAT(shell.desktop.calls_starting("post_to_main_after"),
                ElementsAre("post_to_main_after 1000", "post_to_main_after 2000"));
    shell.desktop.terminate();
  });
  EXPECT_EQ(shell.run(), 0);
  const auto debug = logs.messages(log::Level::Debug);
  EXPECT_EQ(std::count(debug.begin(), debug.end(), "web content process terminated"), 3);
  // The process ended three times but was reloaded twice: the third reload was still waiting when
  // the application terminated.
  EXPECT_EQ(std::count(debug.begin(), debug.end(), "webview reloaded"), 2);
  EXPECT_THAT(logs.messages(log::Level::Error), IsEmpty());
}

// Each failure in a row doubles the wait, here 2000, 4000 and 8000 ms, and a page that loads
// starts the schedule over. A retry that is no longer wanted must not reload the page.
TEST(FailedLoads, AreTriedAgainWithGrowingWaitsUntilAPageLoads) {
  ShellRun shell;
  LogCapture logs;
  const std::string url = "https://panel.example/login";
  shell.desktop.then([&] {
    auto& desktop = shell.desktop;
    // The hooks are called directly through this reference, which stays valid because the window
    // is open for the whole callback.
    auto& page = *desktop.webview(1_window);
    desktop.fail_load(1_window, url, "Connection refused");
    desktop.run_delayed();
    desktop.fail_load(1_window, url, "Connection refused");
    desktop.run_delayed();
    // This third failure would wait 8000 ms, but the return of the network below brings its reload
    // forward.
    desktop.fail_load(1_window, url, "Connection refused");
    // The network returns: at once, and the retry waiting for its time is dropped.
    desktop.network_available();
    EXPECT_THAT(desktop.calls_starting("reload"), ElementsAre("reload 1", "reload 1", "reload 1"));
    page.hooks.on_page_load(desktop::PageLoadEvent::Started, url);
    page.hooks.on_page_load(desktop::PageLoadEvent::Finished, url);
    // Neither the old timer nor another network signal may reload now. The retry was already used
    // up and the page has loaded, so the count stays at three.
    desktop.run_delayed();
    desktop.network_available();
    EXPECT_THAT(desktop.calls_starting("reload"), ElementsAre("reload 1", "reload 1", "reload 1"));
    // A page that loaded ended the run of failures: the next one waits the first wait again.
    desktop.fail_load(1_window, url, "Connection refused");
    // A page the user went to meanwhile is not replaced by the retry.
    page.hooks.on_page_load(desktop::PageLoadEvent::Started, "https://panel.example/other");
    // The timer set by the last failure is run, yet no fourth reload follows, since another page
    // has started meanwhile.
    desktop.run_delayed();
    EXPECT_THAT(desktop.calls_starting("reload"), ElementsAre("reload 1", "reload 1", "reload 1"));
    desktop.terminate();
  });
  EXPECT_EQ(shell.run(), 0);
  // One timer for each of the four failures. The last is 2000 again and not 16000, because a page
  // had loaded before it.
  EXPECT_THAT(shell.desktop.calls_starting("post_to_main_after"),
              ElementsAre("post_to_main_after 2000", "post_to_main_after 4000",
                          "post_to_main_after 8000", "post_to_main_after 2000"));
  const auto warnings = logs.messages(log::Level::Warn);
  ASSERT_EQ(warnings.size(), 4u);
  // The message gives the wait in seconds, so the 2000 ms of the first timer read as 2 s.
  EXPECT_EQ(warnings[0], url + " could not be loaded (Connection refused); trying again in 2 s");
}

// A failed load is answered with a page of the shell's own, which says what went wrong and when
// the next try comes. A response the engine will not show is different: it gives no page and no
// retry.
TEST(FailedLoads, ShowTheShellsPageOnTheWindowsGroundExceptForResponsesNotShown) {
  ShellRun shell;
  LogCapture logs;
  auto main = test_window("main");
  // The colour returns in the page's style as hexadecimal: 250, 240, 200 is faf0c8. On this light
  // ground the text is black.
  main.background_color = Color{250, 240, 200, 255};
  shell.windows = {main};
  const std::string url = "https://panel.example/login";
  shell.desktop.then([&] {
    auto& desktop = shell.desktop;
    const auto page = desktop.fail_load(
        1_window,
        desktop::LoadFailure{
            url, desktop::LoadFailureKind::HostNotFound, "Could not resolve <host>", 0, {}, ""});
    ASSERT_TRUE(page.has_value());
    EXPECT_THAT(page->html, HasSubstr("html{background:#faf0c8;color:#000000;}"));
    EXPECT_THAT(page->html, HasSubstr("The server panel.example could not be found."));
    // The engine's error text is escaped before it goes into the page, so that angle brackets in
    // it are shown as text and not read as markup.
    EXPECT_THAT(page->html, HasSubstr("Could not resolve &lt;host&gt;"));
    EXPECT_THAT(page->html, HasSubstr("Trying again in 2 s"));
    // The engine would not show a response: the page stays, and nothing is tried again.
    EXPECT_FALSE(
        desktop
            .fail_load(
                1_window,
                desktop::LoadFailure{
                    url, desktop::LoadFailureKind::NotShown, "Cannot show content", 0, {}, ""})
            .has_value());
    // The next failure waits the next wait of the schedule, which the page counts down.
    const auto next = desktop.fail_load(1_window, url, "Connection refused");
    // The wait is 4 s and not 8 s, so the response that was not shown in between did not count as
    // a failure in the schedule.
    ASSERT_TRUE(next.has_value());
    EXPECT_THAT(next->html, HasSubstr("Trying again in 4 s"));
    desktop.terminate();
  });
  EXPECT_EQ(shell.run(), 0);
  // Three calls to fail_load set only two timers; the response that was not shown set none.
  EXPECT_THAT(shell.desktop.calls_starting("post_to_main_after"),
              ElementsAre("post_to_main_after 2000", "post_to_main_after 4000"));
  EXPECT_THAT(logs.messages(log::Level::Info),
              Contains(url + " was not shown (Cannot show content); the page stays as it was"));
}

// A first crash reloads at once, so the refused reload is logged within the same callback and no
// delayed work has to run. The error does not end the application: the run still returns 0.
TEST(ContentProcess, AFailedReloadIsLoggedAsAnError) {
  ShellRun shell;
  LogCapture logs;
  shell.desktop.fail_reload = "reload refused";
  shell.desktop.then([&] {
    shell.desktop.end_web_process(1_window);
    shell.desktop.terminate();
  });
  EXPECT_EQ(shell.run(), 0);
  EXPECT_THAT(logs.messages(log::Level::Error), ElementsAre("reload refused"));
}

TEST(ContentProcess, AWindowThatIsGoneIsReportedAndNotReloaded) {
  ShellRun shell;
  LogCapture logs;
  desktop::WebviewOptions kept;
  // Preventing the exit keeps the loop alive after its only window has closed, so that the second
  // callback can call the kept hook.
  shell.exit_answer = ExitAnswer::Prevent;
  shell.desktop.then([&] {
    kept = *shell.desktop.webview(1_window);
    shell.desktop.click_close(1_window);
  });
  // The hook comes from the copy made before the window closed. It finds no window to reload and
  // logs that as an error.
  shell.desktop.then([&] { kept.hooks.on_web_process_terminated(); });
  EXPECT_EQ(shell.run(), TestDesktop::kIdleCode);
  EXPECT_THAT(logs.messages(log::Level::Error), ElementsAre("failed to get window"));
  EXPECT_THAT(shell.desktop.calls_starting("reload"), IsEmpty());
}

}  // namespace
}  // namespace vantorel::testing
