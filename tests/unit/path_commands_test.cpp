// The path group called through the command bridge from the shell's own page on the test desktop:
// what each command answers, and the texts of its failures.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "bridge/vocabulary.hpp"
#include "commands/builtin_groups.hpp"
#include "commands/path_group.hpp"
#include "tests/unit/commands_fixture.hpp"

namespace vantorel::testing {
namespace {

using json = nlohmann::json;

// Pure string rules: each expected answer follows from the arguments alone, so no row depends on
// the disk or the working directory. Rows with relative input that would need the working
// directory belong in the next test.
TEST(PathCommands, FollowPosixRules) {
  Commands c;
  c.run([&] {
    // Each row gives group, command, arguments and the exact expected answer. A leading dot starts
    // a name, not an extension, so `.profile` has none and `.txt` survives having `.txt` stripped.
    // normalize keeps a trailing slash and any leading `..` it cannot cancel: in `../a/../../b`
    // the second `..` removes `a`, the third stays, giving `../../b`. join skips empty parts, and
    // a later `/b` does not restart the path. resolve does restart: reading from the right it
    // stops at `/b/`, ignores `/a`, and reduces `/b/c/..` to `/b` without the trailing slash.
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

// With no absolute part in the list, resolve falls back to the working directory as its base.
TEST(PathCommands, ResolveAgainstTheWorkingDirectory) {
  Commands c;
  c.run([&] {
    // Read at run time because the directory depends on where the test binary is started; the
    // command must see the same one for the comparisons to hold.
    const std::string here = std::filesystem::current_path().string();
    // The trailing slash of `y/` is dropped here, whereas normalize and resolve_directory keep
    // one.
    EXPECT_EQ(c.call("path", "resolve", {{"paths", {"x", "y/"}}}), ok(here + "/x/y"));
    // An empty list yields the base itself. json::array() is spelled out because bare braces would
    // not produce an empty JSON array.
    EXPECT_EQ(c.call("path", "resolve", {{"paths", json::array()}}), ok(here));
  });
}

// The expected paths are literals, so they hold only while the commands see `/data`,
// `/home/ada/.config`, `/home/ada/.cache` and `/home/ada/.local/state` as the base directories,
// whatever the machine running the test uses.
TEST(PathCommands, ResolveDirectoriesByTheXdgMapping) {
  Commands c;
  c.run([&] {
    // appData and appLocalData share one directory, and appLog adds `logs` below the application's
    // state directory. The optional path is judged after its dots are reduced: `x/../y` becomes
    // `y` and is accepted, while `a/../../x` becomes `../x` and is refused. An absolute path is
    // refused with its own message instead of replacing the directory. Failure texts are compared
    // whole, so adding a directory name also changes the sorted list of known names expected for
    // `desktop`.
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

}  // namespace
}  // namespace vantorel::testing
