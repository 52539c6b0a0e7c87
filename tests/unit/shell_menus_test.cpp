// The shell's menus: how the application menu is replaced on the desktop and in the shell's
// books, and who hears of a chosen item.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/shell_menus.hpp"
#include "tests/unit/test_desktop.hpp"

namespace vantorel {
namespace {

Menu empty_menu(std::string id) {
  Menu menu;
  menu.id = std::move(id);
  return menu;
}

// A desktop that records what the shell holds whenever it is asked to install or remove the
// application menu.
class WatchingDesktop : public testing::TestDesktop {
 public:
  const ShellMenus* menus = nullptr;
  std::vector<std::string> seen;
  bool install_fails = false;

  Result<void> set_app_menu(const Menu* menu) override {
    const std::string slot = menus->app_menu() != nullptr ? menus->app_menu()->id : "";
    if (menu == nullptr) {
      seen.push_back("remove slot=" + slot);
      return {};
    }
    seen.push_back("install " + menu->id + " slot=" + slot +
                   (menus->contains(menu->id) ? " stashed" : ""));
    if (install_fails)
      return fail("no such window");
    return {};
  }
};

struct Fixture {
  Fixture() { desktop.menus = &menus; }
  WatchingDesktop desktop;
  ShellMenus menus{desktop};
};

TEST(ShellMenus, ReplacingTheAppMenuSwapsTheMenusAndReturnsThePreviousOne) {
  Fixture f;
  const std::optional<Menu> first = f.menus.replace_app_menu(empty_menu("m1"));
  EXPECT_EQ(first, std::nullopt);
  EXPECT_EQ(f.desktop.seen, std::vector<std::string>{"install m1 slot=m1 stashed"});

  f.desktop.seen.clear();
  const std::optional<Menu> second = f.menus.replace_app_menu(empty_menu("m2"));
  ASSERT_TRUE(second.has_value());
  EXPECT_EQ(second->id, "m1");
  EXPECT_EQ(f.desktop.seen,
            (std::vector<std::string>{"remove slot=m1", "install m2 slot=m2 stashed"}));
  EXPECT_FALSE(f.menus.contains("m1"));
  EXPECT_TRUE(f.menus.contains("m2"));
  EXPECT_EQ(f.menus.app_menu()->id, "m2");
}

TEST(ShellMenus, AFailedInstallLeavesTheNewMenuTheApplicationMenu) {
  Fixture f;
  f.menus.replace_app_menu(empty_menu("m1"));

  f.desktop.install_fails = true;
  const std::optional<Menu> failed_install = f.menus.replace_app_menu(empty_menu("m2"));
  ASSERT_TRUE(failed_install.has_value());
  EXPECT_EQ(failed_install->id, "m1");
  EXPECT_EQ(f.menus.app_menu()->id, "m2");
  EXPECT_TRUE(f.menus.contains("m2"));

  // At start-up a menu the desktop cannot install is an error, and not the application menu.
  Fixture start;
  start.desktop.install_fails = true;
  const Result<void> installed = start.menus.install_app_menu(empty_menu("first"));
  ASSERT_FALSE(installed.ok());
  EXPECT_EQ(installed.error().message, "no such window");
  EXPECT_EQ(start.menus.app_menu(), nullptr);
}

// The application's listeners hear first, then each window's in label order; a window's
// listeners go with it.
TEST(ShellMenus, TheApplicationHearsFirstThenEachWindowUntilItGoes) {
  Fixture f;
  std::vector<std::string> heard;
  auto listener = [&heard](std::string who) {
    return [&heard, who = std::move(who)](const MenuEvent& e) {
      heard.push_back(who + " " + e.item_id);
    };
  };
  f.menus.listen_window("second", listener("second"));
  f.menus.listen_window("first", listener("first"));
  f.menus.listen(listener("app"));
  f.menus.notify(MenuEvent{"cut"});
  EXPECT_THAT(heard, ::testing::ElementsAre("app cut", "first cut", "second cut"));

  heard.clear();
  f.menus.forget_window("first");
  f.menus.notify(MenuEvent{"copy"});
  EXPECT_THAT(heard, ::testing::ElementsAre("app copy", "second copy"));
}

}  // namespace
}  // namespace vantorel
