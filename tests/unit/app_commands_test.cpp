// The app group called through the command bridge from the shell's own page on the test desktop:
// what its commands answer, and its listeners.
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
using ::testing::HasSubstr;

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
  std::vector<std::string> after_removal;
  c.run([&] {
    const json listener = {{"event", "reopen"}, {"handler", 5}};
    EXPECT_EQ(c.call("app", "register_listener", listener), ok(nullptr));
    c.shell.desktop.reopen(true);
    const auto heard = c.shell.desktop.calls_starting("evaluate_in_document 1 7 ");
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_THAT(heard[0], HasSubstr("hasVisibleWindows"));
    EXPECT_EQ(c.call("app", "remove_listener", listener), ok(nullptr));
    EXPECT_EQ(c.call("app", "remove_listener", listener),
              error("invalid args `handler` for command `remove_listener`: no listener of "
                    "`reopen` has the channel 5"));
    c.shell.desktop.reopen(false);
    after_removal = c.shell.desktop.calls_starting("evaluate_in_document 1 7 ");
  });
  EXPECT_EQ(after_removal.size(), 1u);
}

}  // namespace
}  // namespace vantorel::testing
