/*
 * Decides whether a command may run for a given window, web view and page origin, by looking it up
 * in a table of refusals and grants. Refusals are read first and end the search; after them each
 * matching grant is collected. The caller can hand the collected entries to command_scopes, which
 * joins the values they refer to. The methods are const and return copies, so results don't depend
 * on the table's lifetime.
 */
#include "bridge/permission_table.hpp"

#include <algorithm>

#include "bridge/label_glob.hpp"

namespace vantorel {
namespace {

bool origin_matches(const GrantOrigin& grant, const OriginClass& request) {
  if (std::holds_alternative<Local>(grant))
    return std::holds_alternative<Local>(request);
  // A remote grant never covers a local request: get_if then gives null and the answer is false.
  const auto* remote = std::get_if<Remote>(&request);
  return remote != nullptr && glob_match(std::get<RemoteGrant>(grant).url_pattern, remote->url);
}

// An empty list matches nothing, so a grant with neither window nor web view patterns admits no
// page.
bool any_matches(const std::vector<std::string>& patterns, const std::string& label) {
  return std::any_of(patterns.begin(), patterns.end(),
                     [&](const std::string& pattern) { return glob_match(pattern, label); });
}

}  // namespace

std::optional<std::vector<PermissionEntry>> resolve(const PermissionTable& table,
                                                    const std::string& identifier,
                                                    const std::string& window_label,
                                                    const std::string& webview_label,
                                                    const OriginClass& origin) {
  // A refusal is compared by origin alone; its window and web view patterns are not read, so it
  // blocks the command in every window.
  if (const auto denied = table.denied.find(identifier); denied != table.denied.end()) {
    if (std::any_of(
            denied->second.begin(), denied->second.end(),
            [&](const PermissionEntry& entry) { return origin_matches(entry.origin, origin); }))
      return std::nullopt;
  }
  const auto allowed = table.allowed.find(identifier);
  if (allowed == table.allowed.end())
    return std::nullopt;

  std::vector<PermissionEntry> matching;
  for (const PermissionEntry& entry : allowed->second) {
    if (origin_matches(entry.origin, origin) &&
        (any_matches(entry.webview_patterns, webview_label) ||
         any_matches(entry.window_patterns, window_label))) {
      matching.push_back(entry);
    }
  }
  if (matching.empty())
    return std::nullopt;
  return matching;
}

std::optional<std::vector<PermissionEntry>> Permissions::resolve(const std::string& identifier,
                                                                 const std::string& window_label,
                                                                 const std::string& webview_label,
                                                                 const OriginClass& origin) const {
  // The qualified name is needed: a plain resolve would find this four-argument member, not the
  // free function.
  return vantorel::resolve(table_, identifier, window_label, webview_label, origin);
}

bool Permissions::app_commands_checked() const {
  return table_.app_commands_checked;
}

Scope Permissions::global_scope(const std::string& group) const {
  const auto found = table_.global_scopes.find(group);
  return found != table_.global_scopes.end() ? found->second : Scope{};
}

Scope Permissions::command_scopes(const std::vector<PermissionEntry>& entries) const {
  Scope joined;
  for (const PermissionEntry& entry : entries) {
    if (!entry.scope_key)
      continue;
    const auto found = table_.command_scopes.find(*entry.scope_key);
    if (found == table_.command_scopes.end())
      continue;
    // Entries sharing a key add its values again: two entries with key 7, allowing one value, give
    // that value twice.
    joined.allow.insert(joined.allow.end(), found->second.allow.begin(), found->second.allow.end());
    joined.deny.insert(joined.deny.end(), found->second.deny.begin(), found->second.deny.end());
  }
  return joined;
}

}  // namespace vantorel
