// The per-user directories named by the application identifier, placed by the XDG Base Directory
// rules of this desktop. docs/directories.md has the table.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "base/result.hpp"

namespace vantorel {

// The environment variables the mapping reads. An unset variable is std::nullopt.
struct UserEnvironment {
  std::optional<std::string> home;
  std::optional<std::string> xdg_data_home;
  std::optional<std::string> xdg_config_home;
  std::optional<std::string> xdg_cache_home;
  std::optional<std::string> xdg_state_home;
};

struct UserDirectories {
  std::filesystem::path app_data;        // $XDG_DATA_HOME/<identifier>
  std::filesystem::path app_config;      // $XDG_CONFIG_HOME/<identifier>
  std::filesystem::path app_local_data;  // $XDG_DATA_HOME/<identifier>
  std::filesystem::path app_cache;       // $XDG_CACHE_HOME/<identifier>
  std::filesystem::path app_log;         // $XDG_STATE_HOME/<identifier>/logs
  bool operator==(const UserDirectories&) const = default;
};

// The directories for an identifier in a given environment. A variable that is unset, empty or
// not an absolute path is ignored, as the XDG rules ask, and its default under the home directory
// is used instead. Fails when a default is needed and the home directory is not an absolute path.
Result<UserDirectories> user_directories(const std::string& identifier,
                                         const UserEnvironment& environment);

// The environment of this process: the XDG variables, and HOME (or, when HOME is unset, the home
// directory of the user database).
UserEnvironment current_user_environment();

// user_directories() in the environment of this process.
Result<UserDirectories> user_directories(const std::string& identifier);

}  // namespace vantorel
