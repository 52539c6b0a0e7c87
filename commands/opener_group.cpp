#include "commands/opener_group.hpp"

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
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

// What the group keeps for the life of the application. Like the group, it is touched on the
// main thread only: the worker jobs get copies of what they read.
struct OpenerState {
  opener::Settings settings;  // written by the set-up, before any command runs
  std::string identifier;     // of the application, for the base-directory variables

  std::optional<opener::BaseDirectories> bases;
  std::map<std::string, opener::ScopeEntry> entries;  // by the scope value's JSON text
};

// The scope entries of the values, each built the first time it is needed and kept.
Result<std::vector<opener::ScopeEntry>> scope_entries(OpenerState& state,
                                                      const std::vector<json>& values) {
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

// What one admitted request launches, with copies of all it reads: it runs on a worker thread,
// since a launcher may be waited for. The checks that read the group's state were made before,
// on the main thread.
struct Launch {
  enum class Kind { Url, Path, Reveal };
  Kind kind = Kind::Url;
  desktop::Desktop* desktop = nullptr;
  std::string target;               // the URL or path to open
  std::optional<std::string> with;  // the application to open it with
  std::vector<std::string> paths;   // to reveal
  std::vector<opener::ScopeEntry> allow, deny;
  opener::Settings settings;

  Result<void> run() const {
    switch (kind) {
      case Kind::Url:
        if (!opener::url_allowed(allow, deny, target, with))
          return fail(opener::forbidden_url(target, with));
        // The in-app browser is this desktop's default browser.
        return launch(*desktop, target, with == kInAppBrowser ? std::nullopt : with);
      case Kind::Path:
        // The path is resolved against the file system, so it is checked here too.
        if (!opener::path_allowed(allow, deny, target, with, settings))
          return fail(opener::forbidden_path(target, with));
        return launch(*desktop, target, with);
      case Kind::Reveal:
        return reveal(*desktop, paths);
    }
    return fail("unknown opener command");
  }

  static Result<void> reveal(desktop::Desktop& desktop, const std::vector<std::string>& paths) {
    std::vector<std::string> urls;
    for (const auto& path : paths) {
      std::error_code error;
      const auto canonical = std::filesystem::canonical(path, error);
      if (error)
        return fail(error.message());
      urls.push_back(file_url(canonical.string()));
    }
    return desktop.reveal(urls);
  }
};

// Reads the request's arguments and, for the open commands, the scope's entries, on the main
// thread; fails with the text the page gets.
Result<Launch> prepare(OpenerState& state, desktop::Desktop& desktop, const std::string& command,
                       const json& args, const Scope& scope) {
  Launch launch;
  launch.desktop = &desktop;
  launch.settings = state.settings;
  if (command == "reveal_item_in_dir") {
    launch.kind = Launch::Kind::Reveal;
    launch.paths = VANTOREL_TRY(required_member<std::vector<std::string>>(args, "paths", command));
    return launch;
  }
  const bool url = command == "open_url";
  launch.kind = url ? Launch::Kind::Url : Launch::Kind::Path;
  launch.target = VANTOREL_TRY(required_member<std::string>(args, url ? "url" : "path", command));
  launch.with = VANTOREL_TRY(optional_with(args, command));
  launch.allow = VANTOREL_TRY(scope_entries(state, scope.allow));
  launch.deny = VANTOREL_TRY(scope_entries(state, scope.deny));
  return launch;
}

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
    Result<Launch> launch =
        prepare(*state, shell.desktop(), command, body ? *body : json(nullptr),
                joined(shell.permissions().global_scope("opener"),
                       shell.permissions().command_scopes(call.invocation.entries)));
    auto answer = [reply = std::move(call.invocation.reply)](const Result<void>& done) {
      reply(done ? command_success(json(nullptr)) : command_failure(done.error().message));
    };
    if (!launch) {
      answer(Result<void>(launch.error()));
      return true;
    }
    shell.spawn([job = std::move(*launch)] { return job.run(); }, std::move(answer));
    return true;
  };
  return group;
}

}  // namespace vantorel
