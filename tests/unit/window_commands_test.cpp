// The window group called through the command bridge from the shell's own page on the test
// desktop: what each command answers, and the texts of its failures.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "bridge/vocabulary.hpp"
#include "commands/builtin_groups.hpp"
#include "tests/unit/commands_fixture.hpp"

namespace vantorel::testing {
namespace {

using json = nlohmann::json;

// Runs window commands through the Commands fixture and compares their JSON answers with what a
// scripted desktop holds. scripted_state() supplies the window for the table of answers; its inner
// and outer rectangles differ in every number, so an answer read from the wrong one fails. The
// first test stores that state, checks the table, then takes the monitors and the pointer away and
// asks again. The second drives the maximise toggle and, once run() has returned, counts the
// toggles that reached the desktop.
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
    // Window 1 is the one labelled "main", and a call without a label reaches it too: both title
    // rows below expect this state's "Panel".
    c.shell.desktop.window_states[1_window] = scripted_state();
    // The work area starts 32 below the top and is 1048 high, 1080 - 32, so swapping it with the
    // full size would fail.
    const json left = {
        {"name", "DP-1"},
        {"position", {{"x", 0}, {"y", 0}}},
        {"size", {{"width", 1920}, {"height", 1080}}},
        {"workArea",
         {{"position", {{"x", 0}, {"y", 32}}}, {"size", {{"width", 1920}, {"height", 1048}}}}},
        {"scaleFactor", 1.0},
        {"primary", true}};
    // This monitor begins at x = 1920, exactly where the left one ends, which lets the point
    // lookups below test the shared edge.
    const json right = {
        {"name", "HDMI-1"},
        {"position", {{"x", 1920}, {"y", 0}}},
        {"size", {{"width", 2560}, {"height", 1440}}},
        {"workArea",
         {{"position", {{"x", 1920}, {"y", 0}}}, {"size", {{"width", 2560}, {"height", 1440}}}}},
        {"scaleFactor", 2.0},
        {"primary", false}};
    // The outer rectangle's centre is x = 2000 + 1620 / 2 = 2810, y = 100 + 1250 / 2 = 725, inside
    // the right monitor's 1920 to 4480 by 0 to 1440. A monitor owns its left edge but not its
    // right one: 1919.5 is still on the left, 1920 is on the right, and -1 is on neither, which
    // answers null and not an error.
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
    // Having no monitor is a successful null answer, while a pointer that cannot be read is a
    // failure with a text.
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

TEST(WindowCommands, TheMaximiseToggleHoldsToTheWindowsAbilities) {
  Commands c;
  c.run([&] {
    // The toggle answers null whatever it did, so its effect has to be read back through
    // is_maximized. The pair of toggles ends unmaximised, which the loop below relies on.
    EXPECT_EQ(c.call("window", "internal_toggle_maximize"), ok(nullptr));
    EXPECT_EQ(c.call("window", "is_maximized"), ok(true));
    EXPECT_EQ(c.call("window", "internal_toggle_maximize"), ok(nullptr));
    EXPECT_EQ(c.call("window", "is_maximized"), ok(false));
    // Pointers to members let one body switch off either ability in turn.
    for (auto ability : {&desktop::WindowState::resizable, &desktop::WindowState::maximizable}) {
      auto& state = c.shell.desktop.window_states[1_window];
      // Both abilities are restored first, so that just one is missing in each round. The
      // reference matters: a copy would leave the desktop's own state unchanged.
      state.resizable = state.maximizable = true;
      state.*ability = false;
      EXPECT_EQ(c.call("window", "internal_toggle_maximize"), ok(nullptr));
      EXPECT_EQ(c.call("window", "is_maximized"), ok(false));
    }
  });
  // The two toggles before the loop were passed on; the two inside it were stopped before reaching
  // the desktop, so the count stays at 2 and not 4.
  EXPECT_EQ(c.shell.desktop.calls_starting("toggle_maximized").size(), 2u);
}

}  // namespace
}  // namespace vantorel::testing
