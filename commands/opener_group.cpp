#include "commands/opener_group.hpp"

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <variant>
#include <vector>

#include "bridge/page_scripts.hpp"
#include "commands/opener_scope.hpp"
#include "shell/command_context.hpp"

namespace vantorel {
namespace {

using json = nlohmann::json;

constexpr const char* kInAppBrowser = "inAppBrowser";

// What the group keeps for the life of the application.
struct OpenerState {
  opener::Settings settings;  // written by the set-up, before any command runs
  std::string identifier;     // of the application, for the base-directory variables

  std::mutex mutex;  // guards what follows, which the worker jobs fill in
  std::optional<opener::BaseDirectories> bases;
  std::map<std::string, opener::ScopeEntry> entries;  // by the scope value's JSON text
};

// The scope entries of the values, each built the first time it is needed and kept.
Result<std::vector<opener::ScopeEntry>> scope_entries(OpenerState& state,
                                                      const std::vector<json>& values) {
  std::lock_guard lock(state.mutex);
  if (!state.bases)
    state.bases = opener::base_directories(state.identifier, current_user_environment());
  std::vector<opener::ScopeEntry> entries;
  for (const auto& value : values) {
    const std::string key = value.dump();
    auto kept = state.entries.find(key);
    if (kept == state.entries.end()) {
      auto entry = VANTOREL_TRY(opener::read_scope_entry(value, *state.bases));
      kept = state.entries.emplace(key, std::move(entry)).first;
    }
    entries.push_back(kept->second);
  }
  return entries;
}

std::string argument_error(const std::string& key, const std::string& command,
                           const std::string& reason) {
  return "invalid args `" + key + "` for command `" + command + "`: " + reason;
}

// A member of the request's arguments, read as T; a missing (or, when optional, null) member is
// nullopt. A body that is no JSON object has no members.
template <class T>
Result<std::optional<T>> read_member(const json& args, const std::string& key,
                                     const std::string& command, bool null_is_absent) {
  if (!args.is_object() || !args.contains(key))
    return std::optional<T>();
  const json& value = args[key];
  if (null_is_absent && value.is_null())
    return std::optional<T>();
  try {
    return std::optional<T>(value.get<T>());
  } catch (const json::exception& e) {
    return fail(argument_error(key, command, e.what()));
  }
}

template <class T>
Result<T> required_member(const json& args, const std::string& key, const std::string& command) {
  auto value = VANTOREL_TRY(read_member<T>(args, key, command, false));
  if (!value)
    return fail(
        argument_error(key, command, "command " + command + " missing required key " + key));
  return std::move(*value);
}

Result<std::optional<std::string>> optional_with(const json& args, const std::string& command) {
  return read_member<std::string>(args, "with", command, true);
}

Result<void> launch(desktop::Desktop& desktop, const std::string& target,
                    const std::optional<std::string>& with) {
  if (with)
    return desktop.open_with_application(target, *with);
  return desktop.open_with_default(target);
}

// One admitted request, with copies of all it reads: it runs on a worker thread.
struct Job {
  std::shared_ptr<OpenerState> state;
  desktop::Desktop* desktop = nullptr;
  std::string command;
  json args;
  Scope scope;

  Result<void> open_url() const {
    const auto url = VANTOREL_TRY(required_member<std::string>(args, "url", command));
    const auto with = VANTOREL_TRY(optional_with(args, command));
    const auto allow = VANTOREL_TRY(scope_entries(*state, scope.allow));
    const auto deny = VANTOREL_TRY(scope_entries(*state, scope.deny));
    if (!opener::url_allowed(allow, deny, url, with))
      return fail(opener::forbidden_url(url, with));
    // The in-app browser is this desktop's default browser.
    return launch(*desktop, url, with == kInAppBrowser ? std::nullopt : with);
  }

  Result<void> open_path() const {
    const auto path = VANTOREL_TRY(required_member<std::string>(args, "path", command));
    const auto with = VANTOREL_TRY(optional_with(args, command));
    const auto allow = VANTOREL_TRY(scope_entries(*state, scope.allow));
    const auto deny = VANTOREL_TRY(scope_entries(*state, scope.deny));
    if (!opener::path_allowed(allow, deny, path, with, state->settings))
      return fail(opener::forbidden_path(path, with));
    return launch(*desktop, path, with);
  }

  Result<void> reveal_item_in_dir() const {
    const auto paths =
        VANTOREL_TRY(required_member<std::vector<std::string>>(args, "paths", command));
    std::vector<std::string> urls;
    for (const auto& path : paths) {
      std::error_code error;
      const auto canonical = std::filesystem::canonical(path, error);
      if (error)
        return fail(error.message());
      urls.push_back(file_url(canonical.string()));
    }
    return desktop->reveal(urls);
  }

  Result<void> run() const {
    if (command == "open_url")
      return open_url();
    if (command == "open_path")
      return open_path();
    return reveal_item_in_dir();
  }
};

Scope joined(Scope first, const Scope& second) {
  first.allow.insert(first.allow.end(), second.allow.begin(), second.allow.end());
  first.deny.insert(first.deny.end(), second.deny.begin(), second.deny.end());
  return first;
}

}  // namespace

std::string file_url(const std::string& absolute_path) {
  static constexpr std::string_view kKept = "-._~/!$&'()*+,;=:@";
  std::string url = "file://";
  for (const char c : absolute_path) {
    const auto byte = static_cast<unsigned char>(c);
    const bool alphanumeric =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (alphanumeric || kKept.find(c) != std::string_view::npos) {
      url += c;
    } else {
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", byte);
      url += escaped;
    }
  }
  return url;
}

CommandGroup opener_command_group() {
  auto state = std::make_shared<OpenerState>();
  CommandGroup group;
  group.name = "opener";
  group.page_script = opener_group_script();
  group.setup = [state](CommandContext& shell, const json& config) -> Result<void> {
    state->settings = VANTOREL_TRY(opener::read_settings(config));
    state->identifier = shell.settings().identifier;
    return {};
  };
  group.on_command = [state](CommandContext& shell, CommandCall& call) {
    const auto& command = call.command;
    if (command != "open_url" && command != "open_path" && command != "reveal_item_in_dir")
      return false;
    const json* body = read_json(call.invocation.request.body);
    Job job{state, &shell.desktop(), command, body ? *body : json(nullptr),
            joined(shell.permissions().global_scope("opener"),
                   shell.permissions().command_scopes(call.invocation.entries))};
    shell.spawn([job = std::move(job), reply = std::move(call.invocation.reply)] {
      const Result<void> done = job.run();
      reply(done ? command_success(json(nullptr)) : command_failure(done.error().message));
    });
    return true;
  };
  return group;
}

}  // namespace vantorel
