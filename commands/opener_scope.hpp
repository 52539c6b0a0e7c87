// What the URL opener may open: its settings, its scope entries (URL and path patterns with an
// application rule), the path patterns' base-directory variables and the checks of open_url and
// open_path. docs/opener.md describes the rules.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/result.hpp"
#include "config/user_dirs.hpp"

namespace vantorel::opener {

// The group's settings: the "opener" member of the settings record's plugin settings.
struct Settings {
  // A wildcard of a path pattern never matches a "." that starts a file or folder name.
  bool require_literal_leading_dot = true;
  bool operator==(const Settings&) const = default;
};

// Reads the settings; null means none were given. A value of the wrong type fails with the
// JSON reader's text.
Result<Settings> read_settings(const nlohmann::json& value);

// Which application a target may be opened with: absent (only its default application, no
// `with`), true (any, or none), false (never), or exactly one named application.
struct AppRule {
  std::variant<std::monostate, bool, std::string> rule;
  bool accepts(const std::optional<std::string>& with) const;
};

struct UrlEntry {
  std::string pattern;  // a glob matched against the whole URL text (bridge/label_glob.hpp)
  AppRule app;
};

struct PathEntry {
  // The pattern with its base-directory variable resolved; none when that base folder cannot be
  // determined here, so that the entry matches nothing.
  std::optional<std::string> pattern;
  AppRule app;
};

using ScopeEntry = std::variant<UrlEntry, PathEntry>;

// The base folders that path patterns may begin with, as "$NAME" followed by "/" or nothing.
// A folder that cannot be determined here is nullopt.
using BaseDirectories = std::map<std::string, std::optional<std::filesystem::path>>;

// $HOME, $DATA, $LOCALDATA, $CONFIG, $CACHE, $TEMP and the application's own $APPDATA,
// $APPLOCALDATA, $APPCONFIG, $APPCACHE and $APPLOG, for the application identifier in that
// environment (config/user_dirs.hpp places them).
BaseDirectories base_directories(const std::string& identifier, const UserEnvironment& environment);

// Turns a scope value ({"url": …} or {"path": …}, each with an optional "app") into an entry.
// Fails on a value of another form and on a path that begins with an unknown variable.
Result<ScopeEntry> read_scope_entry(const nlohmann::json& value, const BaseDirectories& bases);

// Glob matching of a path: "*" matches any run of characters but "/", "**" any run including
// "/", "?" one character but "/", and "[...]" one character of a class. The whole path must
// match; letter case counts. With require_literal_leading_dot, no wildcard matches a "." at the
// start of a file or folder name.
bool path_glob_match(std::string_view pattern, std::string_view path,
                     bool require_literal_leading_dot);

// The requested path as open_path checks it: a symbolic link is replaced by its target, a path
// that exists by its canonical absolute form; the result is normalised component by component.
std::string resolve_requested_path(const std::string& path);

// The texts of the refusals.
std::string forbidden_url(const std::string& url, const std::optional<std::string>& with);
std::string forbidden_path(const std::string& path, const std::optional<std::string>& with);

// open_url's check: a matching deny entry refuses, a matching allow entry admits, and nothing
// else does. An entry matches when it is a URL entry whose pattern matches the whole text and
// whose application rule accepts `with` as given.
bool url_allowed(const std::vector<ScopeEntry>& allow, const std::vector<ScopeEntry>& deny,
                 const std::string& url, const std::optional<std::string>& with);

// open_path's check on the requested path (resolved here): no deny pattern matches, an allow
// pattern does, and some path entry of the allow list accepts `with`.
bool path_allowed(const std::vector<ScopeEntry>& allow, const std::vector<ScopeEntry>& deny,
                  const std::string& path, const std::optional<std::string>& with,
                  const Settings& settings);

}  // namespace vantorel::opener
