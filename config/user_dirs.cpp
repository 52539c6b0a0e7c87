/*
 * Works out the application's per-user directories as paths, without creating them or checking
 * that they exist. The one-argument user_directories() takes a snapshot of the process environment
 * and hands it to the other overload, which reads nothing but its arguments. Each XDG base is
 * settled separately, and a single base that cannot be settled fails the whole result.
 */
#include "config/user_dirs.hpp"

#include <cstdlib>

#include <glib.h>

namespace vantorel {
namespace {

// Unset, empty and relative values all count as absent, for the home directory as well as for the
// XDG variables.
bool is_absolute(const std::optional<std::string>& value) {
  return value && !value->empty() && std::filesystem::path(*value).is_absolute();
}

// The base directory an XDG variable names, or its default below the home directory.
Result<std::filesystem::path> base_directory(const std::optional<std::string>& variable,
                                             const char* variable_name,
                                             const UserEnvironment& environment,
                                             const char* default_below_home) {
  if (is_absolute(variable))
    return std::filesystem::path(*variable);
  // The home directory matters only once a default is needed: with all four XDG variables
  // absolute, a missing home is no error.
  if (!is_absolute(environment.home)) {
    return fail(std::string(variable_name) +
                " names no absolute directory, and there is no absolute home directory for its "
                "default");
  }
  return std::filesystem::path(*environment.home) / default_below_home;
}

// A variable set to an empty text comes back as an empty string, not as std::nullopt. An empty
// HOME therefore does not trigger the GLib fallback, and is_absolute() later refuses it.
std::optional<std::string> variable(const char* name) {
  const char* value = std::getenv(name);
  if (!value)
    return std::nullopt;
  return std::string(value);
}

}  // namespace

Result<UserDirectories> user_directories(const std::string& identifier,
                                         const UserEnvironment& environment) {
  const auto data = VANTOREL_TRY(
      base_directory(environment.xdg_data_home, "XDG_DATA_HOME", environment, ".local/share"));
  const auto config = VANTOREL_TRY(
      base_directory(environment.xdg_config_home, "XDG_CONFIG_HOME", environment, ".config"));
  const auto cache = VANTOREL_TRY(
      base_directory(environment.xdg_cache_home, "XDG_CACHE_HOME", environment, ".cache"));
  const auto state = VANTOREL_TRY(
      base_directory(environment.xdg_state_home, "XDG_STATE_HOME", environment, ".local/state"));

  // With home "/home/u", no XDG variables and the identifier "app", the data goes to
  // "/home/u/.local/share/app" and the logs to "/home/u/.local/state/app/logs". The identifier
  // must be a relative name, because joining an absolute path would discard the base.
  return UserDirectories{
      .app_data = data / identifier,
      .app_config = config / identifier,
      .app_local_data = data / identifier,
      .app_cache = cache / identifier,
      .app_log = state / identifier / "logs",
  };
}

UserEnvironment current_user_environment() {
  UserEnvironment environment{
      .home = variable("HOME"),
      .xdg_data_home = variable("XDG_DATA_HOME"),
      .xdg_config_home = variable("XDG_CONFIG_HOME"),
      .xdg_cache_home = variable("XDG_CACHE_HOME"),
      .xdg_state_home = variable("XDG_STATE_HOME"),
  };
  // GLib looks HOME up the same way and falls back to the user database when it is unset.
  if (!environment.home)
    environment.home = g_get_home_dir();
  return environment;
}

Result<UserDirectories> user_directories(const std::string& identifier) {
  return user_directories(identifier, current_user_environment());
}

}  // namespace vantorel
