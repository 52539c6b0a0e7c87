// The texts of a command's failures over its arguments, called through the command bridge from
// the shell's own page on the test desktop.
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

// Pages receive these texts as they stand, so they are compared whole; a change of wording, even
// in the part that comes from the JSON library, fails here.
TEST(CommandArguments, FailuresNameTheKeyTheCommandAndTheReason) {
  Commands c;
  c.run([&] {
    // The cases go from the shape of the arguments to their meaning. First come a key that is
    // absent or null and values of the wrong type, then numbers that do not fit an unsigned 32-bit
    // id, whose largest value is 4294967295. After them come values that read well but name
    // nothing: the label "nope" is a proper string without a window, and "resume" a proper string
    // that is not among the application's events, so the text lists the ones that are. A label of
    // 7 fails earlier, as a type error, before any web view is looked for.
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
    // Text stands in for the usual object so that the top level itself can be wrong. An array has
    // no members to look up, and the failure is therefore about the arguments as a whole.
    EXPECT_EQ(c.call("window", "title", std::string("[1]")),
              error("the arguments of command `title` must be a JSON object"));
  });
}

}  // namespace
}  // namespace vantorel::testing
