// Commands of the window and webview groups that the permission table refuses to every page, called
// through the bridge and directly through their groups on the test desktop.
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

// Dragging, printing and zoom work through their groups, but the permission table refuses them
// to every page.
TEST(RefusedCommands, WorkThroughTheirGroupsButNotThroughTheBridge) {
  Commands c;
  c.run([&] {
    for (const auto& [group, command] : std::vector<std::pair<std::string, std::string>>{
             {"window", "start_dragging"}, {"webview", "print"}, {"webview", "set_webview_zoom"}}) {
      EXPECT_EQ(c.call(group, command, {{"value", 2}}),
                error("Command plugin:" + group + "|" + command + " not allowed by ACL"));
    }
    EXPECT_EQ(c.shell.desktop.calls_starting("start_move_drag"), std::vector<std::string>{});
    const CommandGroup window = window_command_group();
    const CommandGroup webview = webview_command_group();
    EXPECT_EQ(c.direct(window, "start_dragging", json::object()), ok(nullptr));
    EXPECT_EQ(c.direct(webview, "print", json::object()), ok(nullptr));
    EXPECT_EQ(c.direct(webview, "set_webview_zoom", {{"value", 1.5}}), ok(nullptr));
    EXPECT_EQ(c.direct(webview, "set_webview_zoom", {{"value", 0.1}}),
              error("invalid args `value` for command `set_webview_zoom`: the zoom level must "
                    "lie between 0.2 and 10, not 0.1"));
    c.shell.desktop.scripted_cursor.reset();
    EXPECT_EQ(c.direct(window, "start_dragging", json::object()),
              error("there is no pointer to move the window with"));
  });
  EXPECT_EQ(c.shell.desktop.calls_starting("start_move_drag").size(), 2u);
  EXPECT_EQ(c.shell.desktop.calls_starting("print"), std::vector<std::string>{"print 1"});
  EXPECT_EQ(c.shell.desktop.zooms.at(1_window), 1.5);
}

}  // namespace
}  // namespace vantorel::testing
