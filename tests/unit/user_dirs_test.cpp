// Where the per-user directories of the identifier land under the XDG rules.
#include <gtest/gtest.h>

#include "config/user_dirs.hpp"

namespace vantorel {
namespace {

constexpr const char* kId = "com.vantorel.panel";

using Text = std::optional<std::string>;

// An unset variable is an empty optional, which differs from one set to an empty string. The
// optional arguments come in the order data, config, cache, state, and a swap would still compile
// because all have the same type.
UserEnvironment environment(Text home, Text data = {}, Text config = {}, Text cache = {},
                            Text state = {}) {
  UserEnvironment env;
  env.home = home;
  env.xdg_data_home = data;
  env.xdg_config_home = config;
  env.xdg_cache_home = cache;
  env.xdg_state_home = state;
  return env;
}

// The data and local data directories share one place, and the log goes below the state directory
// with an extra logs level.
TEST(UserDirectories, DefaultsBelowHomeWhenNoVariableIsSet) {
  auto dirs = user_directories(kId, environment("/home/ana"));
  ASSERT_TRUE(dirs.ok()) << dirs.error().message;
  EXPECT_EQ(*dirs, (UserDirectories{
                       .app_data = "/home/ana/.local/share/com.vantorel.panel",
                       .app_config = "/home/ana/.config/com.vantorel.panel",
                       .app_local_data = "/home/ana/.local/share/com.vantorel.panel",
                       .app_cache = "/home/ana/.cache/com.vantorel.panel",
                       .app_log = "/home/ana/.local/state/com.vantorel.panel/logs",
                   }));
}

// A trailing slash in a variable is not doubled: "/x/data/" gives "/x/data/com.vantorel.panel".
TEST(UserDirectories, AbsoluteVariablesWin) {
  auto dirs = user_directories(
      kId, environment("/home/ana", "/x/data/", "/x/config", "/x/cache", "/x/state"));
  ASSERT_TRUE(dirs.ok()) << dirs.error().message;
  EXPECT_EQ(*dirs, (UserDirectories{
                       .app_data = "/x/data/com.vantorel.panel",
                       .app_config = "/x/config/com.vantorel.panel",
                       .app_local_data = "/x/data/com.vantorel.panel",
                       .app_cache = "/x/cache/com.vantorel.panel",
                       .app_log = "/x/state/com.vantorel.panel/logs",
                   }));
}

// Each variable is judged by itself, so the valid state directory is used while the other three
// fall back to their defaults. A leading tilde is not expanded, so "~/.cache" counts as relative.
TEST(UserDirectories, EmptyOrRelativeVariablesAreIgnored) {
  auto dirs = user_directories(
      kId, environment("/home/ana", "", "relative/config", "~/.cache", "/x/state"));
  ASSERT_TRUE(dirs.ok()) << dirs.error().message;
  EXPECT_EQ(dirs->app_data, "/home/ana/.local/share/com.vantorel.panel");
  EXPECT_EQ(dirs->app_config, "/home/ana/.config/com.vantorel.panel");
  EXPECT_EQ(dirs->app_cache, "/home/ana/.cache/com.vantorel.panel");
  EXPECT_EQ(dirs->app_log, "/x/state/com.vantorel.panel/logs");
}

// A relative home counts as no home. The error names the data variable, although no other variable
// is set either. With all four variables absolute no default is needed, and the absent home does
// no harm.
TEST(UserDirectories, NoAbsoluteHomeFailsOnlyWhenADefaultIsNeeded) {
  auto none = user_directories(kId, environment("relative"));
  ASSERT_FALSE(none.ok());
  EXPECT_EQ(none.error().message,
            "XDG_DATA_HOME names no absolute directory, and there is no absolute home directory "
            "for its default");

  auto all_set = user_directories(kId, environment(std::nullopt, "/d", "/c", "/k", "/s"));
  ASSERT_TRUE(all_set.ok()) << all_set.error().message;
  EXPECT_EQ(all_set->app_log, "/s/com.vantorel.panel/logs");
}

}  // namespace
}  // namespace vantorel
