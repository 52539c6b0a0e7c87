// The webview group called through the command bridge from the shell's own page on the test
// desktop: what each command answers.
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
using ::testing::IsEmpty;

TEST(WebviewCommands, AnswerFromTheWebViewsAndToggleTheInspector) {
  Commands c;
  c.run([&] {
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
    EXPECT_EQ(c.call("webview", "internal_toggle_devtools", {{"label", "main"}}), ok(nullptr));
    EXPECT_THAT(c.shell.desktop.inspectors_open, IsEmpty());
  });
}

}  // namespace
}  // namespace vantorel::testing
