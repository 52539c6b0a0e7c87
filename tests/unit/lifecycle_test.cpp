// The life cycle driven through the test desktop: what the groups hear, in which order, what the
// desktop is asked to do, and the exit status.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <thread>

#include "tests/unit/shell_fixture.hpp"

namespace vantorel::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST(Lifecycle, ClosingTheOnlyWindowEndsTheProgramWithStatusZero) {
  ShellRun shell;
  // Steps are queued before run() and carried out in order once the loop is running, which is why
  // they can act on a window that run() has yet to open.
  shell.desktop.then([&] { shell.desktop.click_close(1_window); });
  EXPECT_EQ(shell.run(), 0);

  // The window's and web view's objects go with the window; the application's at clean-up.
  EXPECT_THAT(*shell.journal,
              ElementsAre("ready", "window main close-requested", "window main destroyed",
                          "release window main", "release webview main", "exit-requested", "exit",
                          "release app"));
  EXPECT_THAT(shell.desktop.calls_starting("quit"), ElementsAre("quit 0"));
  EXPECT_EQ(shell.err.str(), "");
}

TEST(Lifecycle, AGroupThatThrowsDoesNotStopTheSequence) {
  ShellRun shell;
  auto config = shell.config();
  CommandGroup throwing;
  throwing.name = "throwing";
  // This throws on the close request too, so the group never answers it. The recorder's answer
  // stands, the window closes, and each later event is still delivered.
  throwing.on_event = [](CommandContext&, const LifecycleEvent&) {
    throw std::runtime_error("a hook that fails on every event");
  };
  config.groups.push_back(std::move(throwing));
  shell.desktop.then([&] { shell.desktop.click_close(1_window); });
  EXPECT_EQ(shell.run(std::move(config)), 0);
  // The recorder, before the throwing group, heard the whole sequence, and the program ended.
  EXPECT_THAT(shell.events(), ElementsAre("ready", "window main close-requested",
                                          "window main destroyed", "exit-requested", "exit"));
  EXPECT_THAT(shell.desktop.calls_starting("quit"), ElementsAre("quit 0"));
}

TEST(Lifecycle, TerminationSkipsCloseAndExitRequestsAndCleansUpOnceInOrder) {
  ShellRun shell;
  shell.desktop.then([&] { shell.desktop.terminate(); });
  EXPECT_EQ(shell.run(), 0);

  // The window is still open when the termination arrives, so its objects are released at
  // clean-up, after the application's. In the test that closes the window they go before the exit
  // instead.
  EXPECT_THAT(*shell.journal, ElementsAre("ready", "exit", "release app", "release window main",
                                          "release webview main"));
  EXPECT_THAT(shell.desktop.calls_starting("quit"), ElementsAre("quit 0"));
}

TEST(Lifecycle, NothingIsRaisedAfterTheExit) {
  ShellRun shell;
  shell.desktop.then([&] {
    // All three calls are made in one step, so the later two reach the shell when the exit has
    // already been raised. The journal must read as it does after a single termination, with one
    // quit.
    shell.desktop.terminate();
    // The desktop tearing its windows down, and a second termination, raise nothing.
    shell.desktop.destroy_window(1_window);
    shell.desktop.terminate();
  });
  EXPECT_EQ(shell.run(), 0);
  EXPECT_THAT(*shell.journal, ElementsAre("ready", "exit", "release app", "release window main",
                                          "release webview main"));
  EXPECT_THAT(shell.desktop.calls_starting("quit"), ElementsAre("quit 0"));
}

TEST(Lifecycle, LoopEndedByTheDesktopStillDeliversExitAndCleanUp) {
  ShellRun shell;
  // The desktop leaves its loop here without a close, a termination or a request from the shell,
  // so no exit-requested is expected, yet the exit and the releases still have to happen.
  shell.desktop.then([&] { shell.desktop.quit(0); });
  EXPECT_EQ(shell.run(), 0);
  EXPECT_THAT(*shell.journal, ElementsAre("ready", "exit", "release app", "release window main",
                                          "release webview main"));
}

TEST(Lifecycle, HoldKeepsTheWindowAndPreventKeepsTheProgramRunning) {
  ShellRun shell;
  // The recorder answers with whatever this holds when the request arrives, so a later step can
  // change it and click the same window again.
  shell.close_answer = CloseAnswer::Hold;
  shell.desktop.then([&] { shell.desktop.click_close(1_window); });
  shell.desktop.then([&] {
    EXPECT_THAT(shell.desktop.windows(), ElementsAre(1_window));
    EXPECT_EQ(shell.app->window_labels(), std::vector<std::string>{"main"});
    shell.close_answer = CloseAnswer::Close;
    shell.exit_answer = ExitAnswer::Prevent;
    shell.desktop.click_close(1_window);
  });
  shell.desktop.then([&] { EXPECT_THAT(shell.app->window_labels(), IsEmpty()); });
  // Prevented, the loop would wait for ever; the test desktop reports its queue running dry.
  EXPECT_EQ(shell.run(), TestDesktop::kIdleCode);
  // Two clicks but one destruction: the held click destroyed nothing. The empty quit list below
  // shows that Prevent stopped the program from ending although its last window had gone.
  EXPECT_THAT(shell.desktop.calls_starting("destroy_window"), ElementsAre("destroy_window 1"));
  EXPECT_THAT(shell.desktop.calls_starting("quit"), IsEmpty());
  EXPECT_THAT(*shell.journal, ::testing::Contains("exit-requested"));
}

TEST(Lifecycle, FirstAnswerToACloseRequestWins) {
  ShellRun shell;
  auto config = shell.config();
  CommandGroup closer;
  closer.name = "closer";
  closer.on_event = [](CommandContext&, const LifecycleEvent& event) {
    const auto* window = std::get_if<WindowEvent>(&event);
    if (window == nullptr)
      return;
    if (const auto* close = std::get_if<window_event::CloseRequested>(&window->kind)) {
      // A reply takes one answer. The recorder has already sent Hold, so send reports false here,
      // and the late Close must have no effect either: no window is destroyed and the loop runs
      // dry.
      EXPECT_FALSE(close->reply.send(CloseAnswer::Close));
    }
  };
  config.groups.push_back(std::move(closer));
  shell.close_answer = CloseAnswer::Hold;  // the recorder stands first and answers first
  shell.desktop.then([&] { shell.desktop.click_close(1_window); });
  EXPECT_EQ(shell.run(std::move(config)), TestDesktop::kIdleCode);
  EXPECT_THAT(shell.desktop.calls_starting("destroy_window"), IsEmpty());
}

TEST(Lifecycle, WindowListenersHearTheCloseRequestFirstAndTheDestructionLast) {
  ShellRun shell;
  shell.desktop.then([&] {
    shell.app->listen_window("main", [&](const WindowEvent& event) {
      shell.journal->push_back("listener " + describe(event));
    });
    shell.desktop.click_close(1_window);
  });
  EXPECT_EQ(shell.run(), 0);
  // Five lines are compared because the releases and the exit follow them. The listener's lines
  // enclose those of the groups: before them for the request, after them for the destruction.
  EXPECT_THAT(
      std::vector<std::string>(shell.journal->begin(), shell.journal->begin() + 5),
      ElementsAre("ready", "listener window main close-requested", "window main close-requested",
                  "window main destroyed", "listener window main destroyed"));
}

TEST(Lifecycle, DestructionOfAnUnknownWindowRaisesNothing) {
  ShellRun shell;
  shell.desktop.then([&] {
    shell.desktop.report_destroyed(42_window);
    // Checked inside the step, since the termination below adds its own lines to the journal and
    // asks the desktop to quit.
    EXPECT_THAT(*shell.journal, ElementsAre("ready"));
    EXPECT_THAT(shell.desktop.calls_starting("quit"), IsEmpty());
    // Ends the run with status 0; without it the queue would run dry and run() would return
    // kIdleCode.
    shell.desktop.terminate();
  });
  EXPECT_EQ(shell.run(), 0);
}

TEST(Lifecycle, OnlyTheLastOfSeveralWindowsRaisesTheExitRequest) {
  ShellRun shell;
  // Window numbers follow the order of this list: "main" is 1 and "second" is 2. Closing 2 first
  // therefore leaves "main" open, and no quit may be asked for yet.
  shell.windows = {test_window("main"), test_window("second")};
  shell.desktop.then([&] { shell.desktop.click_close(2_window); });
  shell.desktop.then([&] {
    EXPECT_THAT(shell.desktop.calls_starting("quit"), IsEmpty());
    shell.desktop.click_close(1_window);
  });
  EXPECT_EQ(shell.run(), 0);
  int exit_requests = 0;
  // The comparison adds 1 for a match and 0 otherwise.
  for (const auto& line : *shell.journal)
    exit_requests += line == "exit-requested";
  EXPECT_EQ(exit_requests, 1);
}

TEST(Lifecycle, ReopenCarriesTheDesktopsFlag) {
  ShellRun shell;
  shell.desktop.then([&] {
    shell.desktop.reopen(false);
    shell.desktop.reopen(true);
    shell.desktop.terminate();
  });
  EXPECT_EQ(shell.run(), 0);
  EXPECT_THAT(std::vector<std::string>(shell.journal->begin(), shell.journal->begin() + 3),
              ElementsAre("ready", "reopen false", "reopen true"));
}

TEST(Lifecycle, AboutShowsTheMenusMetadataAndOtherItemsBecomeMenuEvents) {
  ShellRun shell;
  std::vector<std::string> heard;
  shell.desktop.then([&] {
    const Menu& menu = *shell.desktop.app_menu();
    const auto& app_submenu = std::get<Submenu>(menu.entries.at(0));
    const auto& about = std::get<PredefinedItem>(app_submenu.entries.at(0));
    // A failed ASSERT returns from this lambda alone: the rest of the step, the termination
    // included, is skipped, and the test goes on with the checks after run().
    ASSERT_EQ(about.kind, PredefinedKind::About);
    shell.app->listen_menu([&](const MenuEvent& e) { heard.push_back("app " + e.item_id); });
    shell.app->listen_window_menu(
        "main", [&](const MenuEvent& e) { heard.push_back("main " + e.item_id); });
    // The shell handles this item itself by showing the about box. It raises no menu event, so its
    // id must turn up neither in heard nor in the journal.
    shell.desktop.choose_menu_item(about.id);
    shell.desktop.choose_menu_item("page-item");
    shell.desktop.terminate();
  });
  EXPECT_EQ(shell.run(), 0);
  ASSERT_EQ(shell.desktop.abouts().size(), 1u);
  EXPECT_EQ(shell.desktop.abouts()[0].name, "Vantorel");
  EXPECT_EQ(shell.desktop.abouts()[0].version, "1.0.0");
  EXPECT_EQ(shell.desktop.abouts()[0].copyright, std::nullopt);
  // The application's listener hears the item before the window's, and both hear it once.
  EXPECT_THAT(heard, ElementsAre("app page-item", "main page-item"));
  EXPECT_THAT(std::vector<std::string>(shell.journal->begin(), shell.journal->begin() + 2),
              ElementsAre("ready", "menu page-item"));
}

TEST(Lifecycle, DragsBecomeWindowEvents) {
  ShellRun shell;
  std::vector<std::string> paths;
  shell.desktop.then([&] {
    // The listener hears other events of the window as well; the get_if picks out the drags, so
    // paths stays empty unless one arrives.
    shell.app->listen_window("main", [&](const WindowEvent& event) {
      if (const auto* d = std::get_if<window_event::DragDrop>(&event.kind))
        paths = d->drag.paths;
    });
    shell.desktop.drag(1_window, {desktop::DragKind::Drop, {"/tmp/a.txt"}, {3, 4}});
    shell.desktop.terminate();
  });
  EXPECT_EQ(shell.run(), 0);
  EXPECT_THAT(paths, ElementsAre("/tmp/a.txt"));
  // Index 1 is the line right after "ready", so the groups heard the drag before the termination.
  EXPECT_EQ(shell.journal->at(1), "window main drag-drop");
}

// Work spawned by a command group runs on a worker; its result comes back to the main thread
// once, through the loop.
TEST(Lifecycle, SpawnedWorkRunsOnAWorkerAndItsResultComesBackOnTheMainThread) {
  ShellRun shell;
  std::vector<std::string> order;
  std::thread::id main_thread;
  std::thread::id result_thread;
  std::thread::id work_thread;
  shell.desktop.then([&] {
    main_thread = std::this_thread::get_id();
    CommandContext& context = *shell.app;
    // The first function runs on a worker; its return value is handed to the second, which the
    // loop runs on the main thread. The locals captured by reference are still there, because
    // run() returns before the test leaves their scope.
    context.spawn([] { return std::this_thread::get_id(); },
                  [&](std::thread::id worked_on) {
                    work_thread = worked_on;
                    result_thread = std::this_thread::get_id();
                    order.push_back("result");
                    shell.desktop.terminate();
                  });
    // "spawned" comes first however fast the worker is: the result waits for the loop, and the
    // loop cannot go on until this step returns. Both entries are written on the main thread, so
    // order needs no lock.
    order.push_back("spawned");
    // The loop of the test desktop ends when it runs dry, so this step waits for the post.
    while (shell.desktop.calls_starting("post_to_main").empty())
      std::this_thread::yield();
  });
  EXPECT_EQ(shell.run(), 0);
  EXPECT_THAT(order, ElementsAre("spawned", "result"));
  EXPECT_NE(work_thread, main_thread);
  EXPECT_EQ(result_thread, main_thread);
  // One entry means that the job came back through a single post, so its result cannot have been
  // delivered by a second one.
  EXPECT_THAT(shell.desktop.calls_starting("post_to_main"), ElementsAre("post_to_main"));
}

}  // namespace
}  // namespace vantorel::testing
