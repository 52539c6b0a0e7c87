// A command group: a named set of page-callable commands with its hooks into the application.
// Groups live in the command-group registry, ordered and unique by name.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "base/result.hpp"
#include "bridge/judge.hpp"
#include "desktop/desktop.hpp"
#include "shell/command_context.hpp"
#include "shell/lifecycle.hpp"
#include "shell/webview.hpp"

namespace vantorel {

// A command request that the permission table admitted, on its way to its group.
struct CommandCall {
  std::string command;  // the command's name within the group
  // The web view that sent it, with its label and its window's; valid while the handler runs (a
  // command that answers later copies what it needs of it).
  const Webview& webview;
  // The document that sent it; none when it cannot be told apart from a later one (a request of
  // the ipc scheme whose web view has since moved on to a page of another origin).
  std::optional<desktop::DocumentId> document;
  Invocation invocation;  // the request, its reply and the entries that admitted it
};

// A group's answer to a call: whether it has the command. A group that has it takes the call's
// reply (and calls it once, now or later); one that answers no leaves the call untouched, and the
// endpoint then answers that the command was not found.
using CommandHandler = std::function<bool(CommandContext& shell, CommandCall& call)>;

struct CommandGroup {
  std::string name;
  // Receives the group's configuration value (null when the settings have none). The registry
  // takes it out of the group when it runs, so it runs at most once.
  std::function<Result<void>(CommandContext& shell, const nlohmann::json& config)> setup;
  std::function<void(CommandContext& shell, const LifecycleEvent& event)> on_event;
  // Placed in every page's main frame at document start.
  std::optional<std::string> page_script;
  CommandHandler on_command;
  std::function<desktop::NavigationDecision(const std::string& webview_label,
                                            const std::string& url)>
      on_navigation;
  std::function<void(const std::string& webview_label, desktop::PageLoadEvent event,
                     const std::string& url)>
      on_page_load;
};

}  // namespace vantorel
