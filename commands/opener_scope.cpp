/*
 * Decides whether a URL or a path may be opened, from allow and deny entries read out of JSON.
 * read_scope_entry turns each value into a URL or path entry and replaces a leading base-folder
 * variable from the map that base_directories builds, so that map has to exist first. url_allowed
 * and path_allowed test a request against the entries, deny before allow, and refuse when nothing
 * allows it. Paths are resolved against the file system before they are compared, so the answer
 * depends on the links and files present at that moment. No state is kept between calls.
 */
#include "commands/opener_scope.hpp"

#include <cstddef>
#include <cstdint>
#include <system_error>

#include "bridge/label_glob.hpp"

namespace vantorel::opener {
namespace {

using json = nlohmann::json;
namespace fs = std::filesystem;

// Unset, empty and relative values all count as no folder, so no base can depend on the working
// directory.
bool is_absolute(const std::optional<std::string>& value) {
  return value && !value->empty() && fs::path(*value).is_absolute();
}

// An XDG base folder: the variable when it names an absolute path, else its default below an
// absolute home, else none.
std::optional<fs::path> xdg_base(const std::optional<std::string>& variable,
                                 const std::optional<std::string>& home, const char* below_home) {
  if (is_absolute(variable))
    return fs::path(*variable);
  if (is_absolute(home))
    return fs::path(*home) / below_home;
  return std::nullopt;
}

// A null `app` is treated like a missing one and gives the default rule; a type other than boolean
// or string is an error rather than being ignored.
Result<AppRule> read_app_rule(const json& value) {
  if (!value.contains("app") || value["app"].is_null())
    return AppRule{};
  const json& app = value["app"];
  if (app.is_boolean())
    return AppRule{app.get<bool>()};
  if (app.is_string())
    return AppRule{app.get<std::string>()};
  return fail("the `app` of an opener scope entry must be a boolean or a string, not " +
              std::string(app.type_name()));
}

// The pattern with its leading "$NAME" replaced by that base folder.
Result<std::optional<std::string>> resolve_path_pattern(const std::string& pattern,
                                                        const BaseDirectories& bases) {
  if (!pattern.starts_with('$'))
    return std::optional<std::string>(pattern);
  const std::size_t end = pattern.find('/');
  const std::string name = pattern.substr(1, end == std::string::npos ? end : end - 1);
  const auto base = bases.find(name);
  if (base == bases.end())
    return fail("unknown base-directory variable $" + name + " in the path " + pattern);
  // A known variable without a folder on this system is no error: the entry is kept with an empty
  // pattern, which pattern_forms skips.
  if (!base->second)
    return std::optional<std::string>();
  std::string resolved = base->second->string();
  if (end != std::string::npos)
    resolved += pattern.substr(end);
  return std::optional<std::string>(std::move(resolved));
}

// One character that a wildcard may take: never a "/", and no leading "." of a name when the
// dot must be literal.
bool wildcard_may_take(std::string_view path, std::size_t at, bool require_literal_leading_dot,
                       bool slash_too) {
  // Only "**" passes slash_too, so "*", "?" and a character class stop at a folder boundary.
  if (path[at] == '/')
    return slash_too;
  const bool starts_name = at == 0 || path[at - 1] == '/';
  return !(require_literal_leading_dot && starts_name && path[at] == '.');
}

// Matches a whole path against a glob by trying each way a wildcard can stretch, and remembers the
// result for every pair of pattern and path positions. Without that memory, a pattern with several
// stars could test the same pairs over and over. It holds views only, so both texts must outlive
// it.
class PathMatcher {
 public:
  PathMatcher(std::string_view pattern, std::string_view path, bool literal_dot)
      : pattern_(pattern),
        path_(path),
        literal_dot_(literal_dot),
        memo_((pattern.size() + 1) * (path.size() + 1), kUnknown) {}

  // Both ends are anchored: the match starts at the first characters and succeeds only when
  // pattern and path are used up together.
  bool matches() { return match(0, 0); }

 private:
  static constexpr std::int8_t kUnknown = -1;

  bool match(std::size_t p, std::size_t t) {
    // One row per pattern position, each one longer than the path, since the end is a position
    // too. Pattern "a*" and path "abc" need 3 * 4 = 12 cells, and the pair (1, 2) is cell 6.
    std::int8_t& known = memo_[p * (path_.size() + 1) + t];
    if (known == kUnknown)
      known = compute(p, t) ? 1 : 0;
    return known == 1;
  }

  // Each step moves on in the pattern or in the path and never back, so the mutual recursion with
  // match ends.
  bool compute(std::size_t p, std::size_t t) {
    if (p == pattern_.size())
      return t == path_.size();
    const char pc = pattern_[p];
    if (pc == '*') {
      const bool deep = p + 1 < pattern_.size() && pattern_[p + 1] == '*';
      const std::size_t next = p + (deep ? 2 : 1);
      // "**/" at the start of a name also stands for no folder at all.
      if (deep && next < pattern_.size() && pattern_[next] == '/' &&
          (p == 0 || pattern_[p - 1] == '/') && match(next + 1, t)) {
        return true;
      }
      // First let the star take nothing more; failing that, it takes one character and stays in
      // place to take others.
      if (match(next, t))
        return true;
      return t < path_.size() && wildcard_may_take(path_, t, literal_dot_, deep) && match(p, t + 1);
    }
    if (t == path_.size())
      return false;
    if (pc == '?')
      return wildcard_may_take(path_, t, literal_dot_, false) && match(p + 1, t + 1);
    if (pc == '[') {
      const ClassMatch m = match_class(pattern_, p, path_[t]);
      // A "[" without a closing bracket is no class and falls through to the comparison as an
      // ordinary character.
      if (m.closed) {
        return m.member && wildcard_may_take(path_, t, literal_dot_, false) && match(m.end, t + 1);
      }
    }
    return pc == path_[t] && match(p + 1, t + 1);
  }

  std::string_view pattern_;
  std::string_view path_;
  bool literal_dot_;
  std::vector<std::int8_t> memo_;
};

bool entry_matches_url(const ScopeEntry& entry, const std::string& url,
                       const std::optional<std::string>& with) {
  const auto* url_entry = std::get_if<UrlEntry>(&entry);
  return url_entry && glob_match(url_entry->pattern, url) && url_entry->app.accepts(with);
}

// A path pattern, and the same with its parent folder in canonical form when that exists.
std::vector<std::string> pattern_forms(const std::vector<ScopeEntry>& entries) {
  std::vector<std::string> forms;
  for (const auto& entry : entries) {
    const auto* path_entry = std::get_if<PathEntry>(&entry);
    if (!path_entry || !path_entry->pattern)
      continue;
    forms.push_back(*path_entry->pattern);
    const fs::path pattern(*path_entry->pattern);
    std::error_code error;
    const fs::path parent = fs::canonical(pattern.parent_path(), error);
    if (!error && pattern.has_filename())
      forms.push_back((parent / pattern.filename()).string());
  }
  return forms;
}

}  // namespace

Result<Settings> read_settings(const json& value) {
  Settings settings;
  if (value.is_null())
    return settings;
  // Reading a value that is not an object, or a member that is not a boolean, throws; the catch
  // turns this into a failed result. A null configuration or member keeps the default.
  try {
    const auto& members = value.get_ref<const json::object_t&>();
    const auto dot = members.find("requireLiteralLeadingDot");
    if (dot != members.end() && !dot->second.is_null())
      settings.require_literal_leading_dot = dot->second.get<bool>();
  } catch (const json::exception& e) {
    return fail(e.what());
  }
  return settings;
}

// Without a rule, only a request that names no application is accepted. A boolean answers alike
// for every request, named application or not; a string must equal the requested name exactly.
bool AppRule::accepts(const std::optional<std::string>& with) const {
  if (std::holds_alternative<std::monostate>(rule))
    return !with.has_value();
  if (const bool* any = std::get_if<bool>(&rule))
    return *any;
  return with && *with == std::get<std::string>(rule);
}

BaseDirectories base_directories(const std::string& identifier,
                                 const UserEnvironment& environment) {
  const auto& home = environment.home;
  BaseDirectories bases;
  bases["HOME"] = is_absolute(home) ? std::optional<fs::path>(*home) : std::nullopt;
  bases["DATA"] = xdg_base(environment.xdg_data_home, home, ".local/share");
  bases["LOCALDATA"] = bases["DATA"];
  bases["CONFIG"] = xdg_base(environment.xdg_config_home, home, ".config");
  bases["CACHE"] = xdg_base(environment.xdg_cache_home, home, ".cache");
  std::error_code error;
  const fs::path temp = fs::temp_directory_path(error);
  bases["TEMP"] = error ? std::nullopt : std::optional<fs::path>(temp);
  const auto own = user_directories(identifier, environment);
  // The names are entered even when there are no application folders, so that a pattern using them
  // counts as having no folder instead of failing as an unknown variable.
  for (const char* name : {"APPDATA", "APPLOCALDATA", "APPCONFIG", "APPCACHE", "APPLOG"})
    bases[name] = std::nullopt;
  if (own) {
    bases["APPDATA"] = own->app_data;
    bases["APPLOCALDATA"] = own->app_local_data;
    bases["APPCONFIG"] = own->app_config;
    bases["APPCACHE"] = own->app_cache;
    bases["APPLOG"] = own->app_log;
  }
  return bases;
}

Result<ScopeEntry> read_scope_entry(const json& value, const BaseDirectories& bases) {
  if (!value.is_object())
    return fail("an opener scope entry must be a JSON object, not " +
                std::string(value.type_name()));
  const AppRule app = VANTOREL_TRY(read_app_rule(value));
  // When both members are strings, `url` wins and `path` is not read.
  if (value.contains("url") && value["url"].is_string())
    return ScopeEntry(UrlEntry{value["url"].get<std::string>(), app});
  if (value.contains("path") && value["path"].is_string()) {
    auto pattern = VANTOREL_TRY(resolve_path_pattern(value["path"].get<std::string>(), bases));
    return ScopeEntry(PathEntry{std::move(pattern), app});
  }
  return fail("an opener scope entry needs a `url` or a `path` string: " + value.dump());
}

bool path_glob_match(std::string_view pattern, std::string_view path,
                     bool require_literal_leading_dot) {
  return PathMatcher(pattern, path, require_literal_leading_dot).matches();
}

std::string resolve_requested_path(const std::string& path) {
  fs::path resolved(path);
  std::error_code error;
  // The link itself is read first, because a link whose target does not exist would fail the
  // exists test below and be judged by its own name. A relative target counts from the link's
  // folder.
  if (fs::is_symlink(fs::symlink_status(resolved, error))) {
    const fs::path target = fs::read_symlink(resolved, error);
    if (!error)
      resolved = target.is_absolute() ? target : resolved.parent_path() / target;
  }
  if (fs::exists(resolved, error)) {
    const fs::path canonical = fs::canonical(resolved, error);
    if (!error)
      resolved = canonical;
  }
  return resolved.lexically_normal().string();
}

std::string forbidden_url(const std::string& url, const std::optional<std::string>& with) {
  return "Not allowed to open url " + url + (with ? " with " + *with : "");
}

std::string forbidden_path(const std::string& path, const std::optional<std::string>& with) {
  return "Not allowed to open path " + path + (with ? " with " + *with : "");
}

bool url_allowed(const std::vector<ScopeEntry>& allow, const std::vector<ScopeEntry>& deny,
                 const std::string& url, const std::optional<std::string>& with) {
  // Deny entries come first, so one match refuses the URL whatever the allow entries say.
  for (const auto& entry : deny) {
    if (entry_matches_url(entry, url, with))
      return false;
  }
  for (const auto& entry : allow) {
    if (entry_matches_url(entry, url, with))
      return true;
  }
  return false;
}

bool path_allowed(const std::vector<ScopeEntry>& allow, const std::vector<ScopeEntry>& deny,
                  const std::string& path, const std::optional<std::string>& with,
                  const Settings& settings) {
  const std::string resolved = resolve_requested_path(path);
  const bool literal_dot = settings.require_literal_leading_dot;
  // The requested application plays no part here: a matching deny pattern refuses the path for all
  // of them.
  for (const auto& pattern : pattern_forms(deny)) {
    if (path_glob_match(pattern, resolved, literal_dot))
      return false;
  }
  bool matched = false;
  for (const auto& pattern : pattern_forms(allow))
    matched = matched || path_glob_match(pattern, resolved, literal_dot);
  if (!matched)
    return false;
  for (const auto& entry : allow) {
    const auto* path_entry = std::get_if<PathEntry>(&entry);
    if (path_entry && path_entry->app.accepts(with))
      return true;
  }
  return false;
}

}  // namespace vantorel::opener
