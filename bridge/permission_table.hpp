// The permission table: which page may call which command. It is fixed when the program is
// built (app_permission_table(), expanded from bridge/permissions/default_sets.json) and never
// changes while the program runs. Every request is resolved against it, after its page has been
// classed as the shell's own content or remote content (bridge/origin_class.hpp).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "bridge/origin_class.hpp"

namespace vantorel {

// A grant to remote pages whose URL matches the glob pattern (label_glob.hpp).
struct RemoteGrant {
  std::string url_pattern;
  bool operator==(const RemoteGrant&) const = default;
};
using GrantOrigin = std::variant<Local, RemoteGrant>;

// One grant of one command.
struct PermissionEntry {
  GrantOrigin origin;
  std::vector<std::string> window_patterns;
  std::vector<std::string> webview_patterns;
  std::optional<std::uint64_t> scope_key;  // into PermissionTable::command_scopes
  bool operator==(const PermissionEntry&) const = default;
};

// What a command may act on: values it is allowed and values it is denied, in the form its group
// reads them.
struct Scope {
  std::vector<nlohmann::json> allow;
  std::vector<nlohmann::json> deny;
  bool operator==(const Scope&) const = default;
};

using EntryMap = std::map<std::string, std::vector<PermissionEntry>>;

struct PermissionTable {
  EntryMap allowed;  // command identifier -> its grants
  EntryMap denied;   // command identifier -> its refusals
  std::map<std::uint64_t, Scope> command_scopes;
  std::map<std::string, Scope> global_scopes;  // command group -> its scope
  // Whether app commands from the shell's own pages must pass the table too.
  bool app_commands_checked = false;
};

// This application's table, written when the program is built.
PermissionTable app_permission_table();

// The entries of the table that admit the command for this window, web view and origin, or
// nullopt: when a denied entry of the command matches the origin, when the command has no
// grants, or when none of its grants matches.
std::optional<std::vector<PermissionEntry>> resolve(const PermissionTable& table,
                                                    const std::string& identifier,
                                                    const std::string& window_label,
                                                    const std::string& webview_label,
                                                    const OriginClass& origin);

// The application's table. Nothing changes it, so it is read from any thread without a lock.
class Permissions {
 public:
  explicit Permissions(PermissionTable table) : table_(std::move(table)) {}

  std::optional<std::vector<PermissionEntry>> resolve(const std::string& identifier,
                                                      const std::string& window_label,
                                                      const std::string& webview_label,
                                                      const OriginClass& origin) const;

  bool app_commands_checked() const;

  // For commands: their group's global scope (empty when it has none), and the command scopes
  // that their matching entries refer to, joined in the entries' order.
  Scope global_scope(const std::string& group) const;
  Scope command_scopes(const std::vector<PermissionEntry>& entries) const;

 private:
  PermissionTable table_;
};

}  // namespace vantorel
