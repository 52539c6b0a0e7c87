// The resources group called through the command bridge from the shell's own page on the test
// desktop.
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

using ::testing::Contains;
using ::testing::Not;

TEST(ResourcesCommands, CloseReleasesTheWebViewsOrTheApplicationsEntry) {
  Commands c;
  c.run([&] {
    auto& journal = c.shell.journal;
    const auto in_view = c.shell.app->webview_resources("main")->add(
        std::make_shared<JournalResource>("page menu", journal));
    const auto in_app =
        c.shell.app->resources().add(std::make_shared<JournalResource>("app image", journal));
    // A third table that the command must not reach: a window's resources are separate from those
    // of the web view with the same label.
    const auto in_window = c.shell.app->window_resources("main")->add(
        std::make_shared<JournalResource>("window icon", journal));
    EXPECT_EQ(c.call("resources", "close", {{"rid", in_view}}), ok(nullptr));
    EXPECT_THAT(*journal, Contains("release page menu"));
    EXPECT_EQ(c.call("resources", "close", {{"rid", in_app}}), ok(nullptr));
    EXPECT_THAT(*journal, Contains("release app image"));
    // The web view's entry was released above, so closing it a second time is refused. The
    // window's entry still exists but is reported in the same words, as its table is not searched.
    for (const auto rid : {in_view, in_window}) {
      EXPECT_EQ(c.call("resources", "close", {{"rid", rid}}),
                error("invalid args `rid` for command `close`: no resource has the id " +
                      std::to_string(rid)));
    }
    // The error alone would not show that the object survived; the journal does, since a release
    // would have been recorded there.
    EXPECT_THAT(*journal, Not(Contains("release window icon")));
  });
}

}  // namespace
}  // namespace vantorel::testing
