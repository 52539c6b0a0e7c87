// The launcher of this desktop: the commands it builds and how they read in failure texts. How
// they are started is the desktop core's spawner's (tests/unit/process_spawner_test.cpp).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/launcher_failure.hpp"
#include "desktop_gtk/launcher.hpp"

namespace vantorel::gtk {
namespace {

constexpr const char* kAwkwardTarget = "https://a.example/x y?q=$(id)&r=`id`;echo 'hi'\"#f";

TEST(Launcher, TheTargetIsOneArgumentOfItsOwn) {
  EXPECT_EQ(default_launcher_command(kAwkwardTarget),
            (std::vector<std::string>{"xdg-open", kAwkwardTarget}));
  EXPECT_EQ(application_launcher_command("/usr/share/applications/gedit.desktop", kAwkwardTarget),
            (std::vector<std::string>{"gio", "launch", "/usr/share/applications/gedit.desktop",
                                      kAwkwardTarget}));
}

TEST(Launcher, DebugFormsQuoteEveryArgument) {
  EXPECT_EQ(command_line_debug_form({"gio", "launch", "say \"hi\"", "a\\b"}),
            R"(["gio", "launch", "say \"hi\"", "a\\b"])");
  EXPECT_EQ(command_line_debug_form({}), "[]");
}

}  // namespace
}  // namespace vantorel::gtk
