// The built-in groups app, path, resources, window and webview, called through the command bridge
// from the shell's own page on the test desktop: what each command answers, and the texts of
// their failures.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "bridge/vocabulary.hpp"
#include "commands/builtin_groups.hpp"
#include "commands/path_group.hpp"
#include "commands/webview_group.hpp"
#include "commands/window_group.hpp"
#include "tests/unit/commands_fixture.hpp"

namespace vantorel::testing {
namespace {

using json = nlohmann::json;
using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

// The null for the bundle type is a successful answer, not a failure: the command exists and has
// nothing to name.
TEST(AppCommands, AnswerTheIdentityAndWhatThisDesktopOffers) {
  Commands c;
  c.run([&] {
    expect_cases(c, {
                        {"app", "name", {}, ok("Vantorel")},
                        {"app", "version", {}, ok("1.0.0")},
                        {"app", "identifier", {}, ok("com.vantorel.test")},
                        {"app", "vantorel_version", {}, ok("1.0.0")},
                        {"app", "bundle_type", {}, ok(nullptr)},
                        {"app", "supports_multiple_windows", {}, ok(true)},
                    });
  });
}

TEST(AppCommands, AListenerHearsReopenUntilRemoved) {
  Commands c;
  // Filled inside the loop and checked after it, when the whole run is over.
  std::vector<std::string> after_removal;
  c.run([&] {
    // The same object serves to register and to remove, since a listener is found again by its
    // event together with its channel.
    const json listener = {{"event", "reopen"}, {"handler", 5}};
    EXPECT_EQ(c.call("app", "register_listener", listener), ok(nullptr));
    c.shell.desktop.reopen(true);
    // The prefix names web view 1 and document 7, and its closing space keeps a document such as
    // 70 from matching.
    const auto heard = c.shell.desktop.calls_starting("evaluate_in_document 1 7 ");
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_THAT(heard[0], HasSubstr("hasVisibleWindows"));
    EXPECT_EQ(c.call("app", "remove_listener", listener), ok(nullptr));
    // A second removal is an error rather than a silent success, so a page learns that its channel
    // was not registered.
    EXPECT_EQ(c.call("app", "remove_listener", listener),
              error("invalid args `handler` for command `remove_listener`: no listener of "
                    "`reopen` has the channel 5"));
    c.shell.desktop.reopen(false);
    // The desktop's record still holds the script from the first reopen, so a count of one after
    // the second means that nothing new was delivered.
    after_removal = c.shell.desktop.calls_starting("evaluate_in_document 1 7 ");
  });
  EXPECT_EQ(after_removal.size(), 1u);
}

// Each failure over a single argument has the form "invalid args `key` for command `name`:
// reason". The reason comes from the JSON library for a wrong type, and from the command or the
// argument reader for a value that has the right type but cannot be used.
TEST(CommandArguments, FailuresNameTheKeyTheCommandAndTheReason) {
  Commands c;
  c.run([&] {
    // A null counts as a missing key, so both give the same text, while a number where a string is
    // due is a type error. One wrong element spoils a whole list: in "join" the 1 after "a" is
    // reported under `paths`. Resource ids are unsigned 32-bit numbers, so -1 lies just below the
    // range and 4294967296, which is 2 to the 32nd, just above it. For the point with only x
    // given, it is the absent y that is named.
    expect_cases(
        c, {
               {"path", "basename", json::object(),
                error("invalid args `path` for command `basename`: command basename missing "
                      "required key path")},
               {"path",
                "basename",
                {{"path", nullptr}},
                error("invalid args `path` for command `basename`: command basename missing "
                      "required key path")},
               {"path",
                "basename",
                {{"path", 3}},
                error("invalid args `path` for command `basename`: [json.exception.type_error.302] "
                      "type must be string, but is number")},
               {"path",
                "join",
                {{"paths", {"a", 1}}},
                error("invalid args `paths` for command `join`: [json.exception.type_error.302] "
                      "type must be string, but is number")},
               {"resources",
                "close",
                {{"rid", -1}},
                error("invalid args `rid` for command `close`: the number -1 is out of range")},
               {"resources",
                "close",
                {{"rid", 4294967296}},
                error("invalid args `rid` for command `close`: the number 4294967296 is out of "
                      "range")},
               {"window",
                "title",
                {{"label", "nope"}},
                error("invalid args `label` for command `title`: there is no window labelled "
                      "`nope`")},
               {"window",
                "monitor_from_point",
                {{"x", 1}},
                error("invalid args `y` for command `monitor_from_point`: command "
                      "monitor_from_point missing required key y")},
               {"app",
                "register_listener",
                {{"event", "resume"}, {"handler", 1}},
                error("invalid args `event` for command `register_listener`: the application "
                      "raises no event `resume`; it raises: reopen")},
               {"webview",
                "webview_size",
                {{"label", 7}},
                error("invalid args `label` for command `webview_size`: "
                      "[json.exception.type_error.302] type must be string, but is number")},
           });
    // The arguments are passed as text here. "[1]" is valid JSON but an array, so there is no key
    // to blame and the text names the command alone.
    EXPECT_EQ(c.call("window", "title", std::string("[1]")),
              error("the arguments of command `title` must be a JSON object"));
  });
}

// These cases work on the text of the paths and do not need the files to exist. The two last
// "resolve" cases contain an absolute part, so the working directory does not enter into them.
TEST(PathCommands, FollowPosixRules) {
  Commands c;
  c.run([&] {
    // In "basename" a suffix that is the whole name stays, so ".txt" is not cut to nothing, and
    // likewise "extname" sees no extension in ".profile". "normalize" takes "/a/./b/../c//" to
    // "/a/c/": the dot goes, ".." cancels b, and the run of slashes at the end is kept as one. In
    // "../a/../../b" the first inner ".." cancels a and the next has nothing to cancel, which
    // leaves "../../b"; below the root such a step is dropped instead. "join" skips empty parts
    // and does not restart at an absolute one, so "a" and "/b" give "a/b". "resolve" does restart:
    // from "c/.." it goes left to "/b/", stops there without using "/a", and normalizes to "/b".
    expect_cases(c, {
                        // basename(1)
                        {"path", "basename", {{"path", "/usr/lib/"}}, ok("lib")},
                        {"path", "basename", {{"path", "/"}}, ok("/")},
                        {"path", "basename", {{"path", "//"}}, ok("/")},
                        {"path", "basename", {{"path", ""}}, ok(".")},
                        {"path", "basename", {{"path", "a.txt"}, {"ext", ".txt"}}, ok("a")},
                        {"path", "basename", {{"path", ".txt"}, {"ext", ".txt"}}, ok(".txt")},
                        // dirname(1)
                        {"path", "dirname", {{"path", "/usr/lib/"}}, ok("/usr")},
                        {"path", "dirname", {{"path", "/a//b"}}, ok("/a")},
                        {"path", "dirname", {{"path", "/a"}}, ok("/")},
                        {"path", "dirname", {{"path", "a"}}, ok(".")},
                        {"path", "dirname", {{"path", ""}}, ok(".")},
                        {"path", "dirname", {{"path", "//"}}, ok("/")},
                        // extname
                        {"path", "extname", {{"path", "a/b.tar.gz"}}, ok(".gz")},
                        {"path", "extname", {{"path", "a/.profile"}}, ok("")},
                        {"path", "extname", {{"path", "a."}}, ok(".")},
                        {"path", "extname", {{"path", "a.d/b"}}, ok("")},
                        {"path", "extname", {{"path", ""}}, ok("")},
                        // is_absolute
                        {"path", "is_absolute", {{"path", "/a"}}, ok(true)},
                        {"path", "is_absolute", {{"path", "a/b"}}, ok(false)},
                        {"path", "is_absolute", {{"path", ""}}, ok(false)},
                        // normalize
                        {"path", "normalize", {{"path", "/a/./b/../c//"}}, ok("/a/c/")},
                        {"path", "normalize", {{"path", "/../a"}}, ok("/a")},
                        {"path", "normalize", {{"path", "../a/../../b"}}, ok("../../b")},
                        {"path", "normalize", {{"path", "a/.."}}, ok(".")},
                        {"path", "normalize", {{"path", "a/../"}}, ok("./")},
                        {"path", "normalize", {{"path", "//a"}}, ok("/a")},
                        {"path", "normalize", {{"path", ""}}, ok(".")},
                        // join
                        {"path", "join", {{"paths", {"/a", "b/", "../c"}}}, ok("/a/c")},
                        {"path", "join", {{"paths", {"a", "", "/b"}}}, ok("a/b")},
                        {"path", "join", {{"paths", json::array({"", ""})}}, ok(".")},
                        {"path", "join", {{"paths", json::array()}}, ok(".")},
                        // resolve: from the right until absolute
                        {"path", "resolve", {{"paths", {"/a", "/b/", "c/.."}}}, ok("/b")},
                        {"path", "resolve", {{"paths", {"/", ".."}}}, ok("/")},
                    });
  });
}

TEST(PathCommands, ResolveAgainstTheWorkingDirectory) {
  Commands c;
  c.run([&] {
    // Read from the process when the test runs, so that the expected answers hold wherever it is
    // started.
    const std::string here = std::filesystem::current_path().string();
    // The slash after y is dropped, unlike in "normalize", which keeps one at the end.
    EXPECT_EQ(c.call("path", "resolve", {{"paths", {"x", "y/"}}}), ok(here + "/x/y"));
    EXPECT_EQ(c.call("path", "resolve", {{"paths", json::array()}}), ok(here));
  });
}

// Configuration, cache and logs land in the XDG default places below the home directory, each
// under the application's identifier. The data directory lies under /data instead of the default
// ~/.local/share, and appData and appLocalData share it.
TEST(PathCommands, ResolveDirectoriesByTheXdgMapping) {
  Commands c;
  c.run([&] {
    // The optional path is normalized before it is judged. "x/../y" stays inside and becomes "y",
    // while "a/../../x" comes down to "../x" and is refused as leading out. An absolute path is
    // refused with its own text, whatever it points to. A slash at the end survives, as the log
    // case shows, and an unknown name is answered with the names that would work.
    expect_cases(
        c, {
               {"path",
                "resolve_directory",
                {{"directory", "appData"}},
                ok("/data/com.vantorel.test")},
               {"path",
                "resolve_directory",
                {{"directory", "appLocalData"}},
                ok("/data/com.vantorel.test")},
               {"path",
                "resolve_directory",
                {{"directory", "appConfig"}},
                ok("/home/ada/.config/com.vantorel.test")},
               {"path",
                "resolve_directory",
                {{"directory", "appCache"}},
                ok("/home/ada/.cache/com.vantorel.test")},
               {"path",
                "resolve_directory",
                {{"directory", "appLog"}, {"path", "a/./b/"}},
                ok("/home/ada/.local/state/com.vantorel.test/logs/a/b/")},
               {"path",
                "resolve_directory",
                {{"directory", "appData"}, {"path", "x/../y"}},
                ok("/data/com.vantorel.test/y")},
               {"path",
                "resolve_directory",
                {{"directory", "desktop"}},
                error("invalid args `directory` for command `resolve_directory`: there is no "
                      "directory named `desktop` (known: appCache, appConfig, appData, "
                      "appLocalData, appLog)")},
               {"path",
                "resolve_directory",
                {{"directory", "appData"}, {"path", "a/../../x"}},
                error("invalid args `path` for command `resolve_directory`: the path leads out of "
                      "the directory")},
               {"path",
                "resolve_directory",
                {{"directory", "appData"}, {"path", "/etc"}},
                error("invalid args `path` for command `resolve_directory`: the path must be "
                      "relative to the directory")},
           });
  });
}

// Resources are kept in separate tables for a web view, the application and a window. A page can
// close what is in its own web view's table or in the application's, and an id from the window's
// table is answered as unknown.
TEST(ResourcesCommands, CloseReleasesTheWebViewsOrTheApplicationsEntry) {
  Commands c;
  c.run([&] {
    // Each resource writes its release here, which shows that closing lets go of the object and
    // does not merely forget its id.
    auto& journal = c.shell.journal;
    const auto in_view = c.shell.app->webview_resources("main")->add(
        std::make_shared<JournalResource>("page menu", journal));
    const auto in_app =
        c.shell.app->resources().add(std::make_shared<JournalResource>("app image", journal));
    const auto in_window = c.shell.app->window_resources("main")->add(
        std::make_shared<JournalResource>("window icon", journal));
    EXPECT_EQ(c.call("resources", "close", {{"rid", in_view}}), ok(nullptr));
    EXPECT_THAT(*journal, Contains("release page menu"));
    EXPECT_EQ(c.call("resources", "close", {{"rid", in_app}}), ok(nullptr));
    EXPECT_THAT(*journal, Contains("release app image"));
    // The first id has already been closed and the second belongs to a table that the command does
    // not search; the page cannot tell the two apart.
    for (const auto rid : {in_view, in_window}) {
      EXPECT_EQ(c.call("resources", "close", {{"rid", rid}}),
                error("invalid args `rid` for command `close`: no resource has the id " +
                      std::to_string(rid)));
    }
    // Checked while the loop still runs and the window exists, so the entry must have outlasted
    // the refused call.
    EXPECT_THAT(*journal, Not(Contains("release window icon")));
  });
}

// The inner and outer values all differ, so an answer that mixes them up cannot pass. Fields not
// set here keep the defaults of the state, which the window test relies on for answers such as
// closable, decorated and not maximized.
desktop::WindowState scripted_state() {
  desktop::WindowState s;
  s.title = "Panel";
  s.inner_position = {2010, 140};
  s.outer_position = {2000, 100};
  s.inner_size = {1600, 1200};
  s.outer_size = {1620, 1250};
  s.scale_factor = 2;
  s.visible = true;
  s.focused = true;
  s.minimizable = false;
  s.always_on_top = true;
  s.theme = Theme::Dark;
  return s;
}

TEST(WindowCommands, AnswerFromTheWindowAndTheMonitors) {
  Commands c;
  c.run([&] {
    // The state is replaced as a whole, before any call, because the commands answer from what the
    // desktop reports for window 1.
    c.shell.desktop.window_states[1_window] = scripted_state();
    // The work area starts 32 below the top, as if under a panel, so its height is 1080 - 32 =
    // 1048.
    const json left = {
        {"name", "DP-1"},
        {"position", {{"x", 0}, {"y", 0}}},
        {"size", {{"width", 1920}, {"height", 1080}}},
        {"workArea",
         {{"position", {{"x", 0}, {"y", 32}}}, {"size", {{"width", 1920}, {"height", 1048}}}}},
        {"scaleFactor", 1.0},
        {"primary", true}};
    // This monitor begins at x = 1920, where the left one ends, so that each point along the
    // shared edge must fall to exactly one of them.
    const json right = {
        {"name", "HDMI-1"},
        {"position", {{"x", 1920}, {"y", 0}}},
        {"size", {{"width", 2560}, {"height", 1440}}},
        {"workArea",
         {{"position", {{"x", 1920}, {"y", 0}}}, {"size", {{"width", 2560}, {"height", 1440}}}}},
        {"scaleFactor", 2.0},
        {"primary", false}};
    // A call without a label is about the caller's own window, which is why it gives the same
    // title as the label "main". The outer frame's centre is at x = 2000 + 1620 / 2 = 2810 and y =
    // 100 + 1250 / 2 = 725, inside the right monitor's 1920 to 4480 by 0 to 1440. A monitor
    // includes its left edge but not its right: 1919.5 is still on the left one and 1920 already
    // on the right. A point outside both answers null.
    expect_cases(c, {
                        {"window", "title", {}, ok("Panel")},
                        {"window", "title", {{"label", "main"}}, ok("Panel")},
                        {"window", "scale_factor", {}, ok(2.0)},
                        {"window", "theme", {}, ok("dark")},
                        {"window", "inner_position", {}, ok({{"x", 2010}, {"y", 140}})},
                        {"window", "outer_position", {}, ok({{"x", 2000}, {"y", 100}})},
                        {"window", "inner_size", {}, ok({{"width", 1600}, {"height", 1200}})},
                        {"window", "outer_size", {}, ok({{"width", 1620}, {"height", 1250}})},
                        {"window", "is_always_on_top", {}, ok(true)},
                        {"window", "is_closable", {}, ok(true)},
                        {"window", "is_decorated", {}, ok(true)},
                        {"window", "is_enabled", {}, ok(true)},
                        {"window", "is_focused", {}, ok(true)},
                        {"window", "is_fullscreen", {}, ok(false)},
                        {"window", "is_maximizable", {}, ok(true)},
                        {"window", "is_maximized", {}, ok(false)},
                        {"window", "is_minimizable", {}, ok(false)},
                        {"window", "is_minimized", {}, ok(false)},
                        {"window", "is_resizable", {}, ok(true)},
                        {"window", "is_visible", {}, ok(true)},
                        {"window", "activity_name", {}, ok(nullptr)},
                        {"window", "scene_identifier", {}, ok(nullptr)},
                        {"window", "get_all_windows", {}, ok({"main"})},
                        {"window", "available_monitors", {}, ok({left, right})},
                        {"window", "primary_monitor", {}, ok(left)},
                        // The window's centre lies on the right-hand monitor.
                        {"window", "current_monitor", {}, ok(right)},
                        {"window", "monitor_from_point", {{"x", 1919.5}, {"y", 0}}, ok(left)},
                        {"window", "monitor_from_point", {{"x", 1920}, {"y", 1439}}, ok(right)},
                        {"window", "monitor_from_point", {{"x", -1}, {"y", 0}}, ok(nullptr)},
                        {"window", "cursor_position", {}, ok({{"x", 100}, {"y", 200}})},
                    });
    // The monitors and the pointer are taken away only now, since the cases above need them. No
    // monitor is an ordinary null, but a pointer that cannot be read is a failure, as there is no
    // position that could stand for it.
    c.shell.desktop.scripted_monitors.clear();
    c.shell.desktop.scripted_cursor.reset();
    expect_cases(c, {
                        {"window", "primary_monitor", {}, ok(nullptr)},
                        {"window", "current_monitor", {}, ok(nullptr)},
                        {"window",
                         "cursor_position",
                         {},
                         error("the pointer's position cannot be read on this desktop")},
                    });
  });
}

// The toggle maximizes only a window that is both resizable and maximizable. For any other it
// still answers null, so the page sees no error and must ask for the state to learn what happened.
TEST(WindowCommands, TheMaximiseToggleHoldsToTheWindowsAbilities) {
  Commands c;
  c.run([&] {
    EXPECT_EQ(c.call("window", "internal_toggle_maximize"), ok(nullptr));
    EXPECT_EQ(c.call("window", "is_maximized"), ok(true));
    EXPECT_EQ(c.call("window", "internal_toggle_maximize"), ok(nullptr));
    EXPECT_EQ(c.call("window", "is_maximized"), ok(false));
    // Pointers to the two members let one body test each ability switched off by itself.
    for (auto ability : {&desktop::WindowState::resizable, &desktop::WindowState::maximizable}) {
      auto& state = c.shell.desktop.window_states[1_window];
      // Both are set again on every pass; otherwise the first ability would still be off in the
      // second pass and hide whether the other one counts.
      state.resizable = state.maximizable = true;
      state.*ability = false;
      EXPECT_EQ(c.call("window", "internal_toggle_maximize"), ok(nullptr));
      EXPECT_EQ(c.call("window", "is_maximized"), ok(false));
    }
  });
  // Two calls for the first two toggles and none for the loop: the command held back before it
  // reached the desktop.
  EXPECT_EQ(c.shell.desktop.calls_starting("toggle_maximized").size(), 2u);
}

// Dragging, printing and zoom work through their groups, but the permission table refuses them
// to every page.
TEST(RefusedCommands, WorkThroughTheirGroupsButNotThroughTheBridge) {
  Commands c;
  c.run([&] {
    // The value 2 would be a valid zoom level, so the refusal comes from the permission table and
    // not from the arguments.
    for (const auto& [group, command] : std::vector<std::pair<std::string, std::string>>{
             {"window", "start_dragging"}, {"webview", "print"}, {"webview", "set_webview_zoom"}}) {
      EXPECT_EQ(c.call(group, command, {{"value", 2}}),
                error("Command plugin:" + group + "|" + command + " not allowed by ACL"));
    }
    // The refusal came before the command ran, so the desktop was not asked to drag anything.
    EXPECT_EQ(c.shell.desktop.calls_starting("start_move_drag"), std::vector<std::string>{});
    // The groups are built here and called directly, which leaves out the permission check and
    // shows that the commands themselves work.
    const CommandGroup window = window_command_group();
    const CommandGroup webview = webview_command_group();
    EXPECT_EQ(c.direct(window, "start_dragging", json::object()), ok(nullptr));
    EXPECT_EQ(c.direct(webview, "print", json::object()), ok(nullptr));
    EXPECT_EQ(c.direct(webview, "set_webview_zoom", {{"value", 1.5}}), ok(nullptr));
    // The value is checked before the desktop is told, so this failure leaves the zoom at the 1.5
    // set just above, as the last expectation confirms.
    EXPECT_EQ(c.direct(webview, "set_webview_zoom", {{"value", 0.1}}),
              error("invalid args `value` for command `set_webview_zoom`: the zoom level must "
                    "lie between 0.2 and 10, not 0.1"));
    // Without a pointer the direct call gets past the arguments and fails on the desktop's side.
    c.shell.desktop.scripted_cursor.reset();
    EXPECT_EQ(c.direct(window, "start_dragging", json::object()),
              error("there is no pointer to move the window with"));
  });
  // Both direct calls count, the one that failed for want of a pointer too, because the desktop
  // records the attempt. The refused call through the bridge adds nothing, nor does it to the
  // prints below.
  EXPECT_EQ(c.shell.desktop.calls_starting("start_move_drag").size(), 2u);
  EXPECT_EQ(c.shell.desktop.calls_starting("print"), std::vector<std::string>{"print 1"});
  EXPECT_EQ(c.shell.desktop.zooms.at(1_window), 1.5);
}

TEST(WebviewCommands, AnswerFromTheWebViewsAndToggleTheInspector) {
  Commands c;
  c.run([&] {
    // The web view fills its window from the corner at 0, 0. The last case toggles the inspector,
    // so it changes state that the expectations below build on.
    expect_cases(c, {
                        {"webview",
                         "get_all_webviews",
                         {},
                         ok(json::array({{{"label", "main"}, {"windowLabel", "main"}}}))},
                        {"webview", "webview_position", {}, ok({{"x", 0}, {"y", 0}})},
                        {"webview", "webview_size", {}, ok({{"width", 800}, {"height", 600}})},
                        {"webview", "internal_toggle_devtools", {}, ok(nullptr)},
                    });
    EXPECT_TRUE(c.shell.desktop.inspectors_open.contains(1_window));
    // The label names the same web view that the call without one meant, so this second toggle
    // closes the inspector that the first opened.
    EXPECT_EQ(c.call("webview", "internal_toggle_devtools", {{"label", "main"}}), ok(nullptr));
    EXPECT_THAT(c.shell.desktop.inspectors_open, IsEmpty());
  });
}

}  // namespace
}  // namespace vantorel::testing
