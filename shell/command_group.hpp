// A command group: a named set of page-callable commands with its hooks into the application.
// Groups live in the command-group registry, ordered and unique by name.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "base/result.hpp"
#include "desktop/desktop.hpp"
#include "shell/lifecycle.hpp"

namespace vantorel {

class Application;

struct CommandGroup {
  std::string name;
  // Receives the group's configuration value (null when the settings have none). The registry
  // takes it out of the group when it runs, so it runs at most once.
  std::function<Result<void>(Application& app, const nlohmann::json& config)> setup;
  std::function<void(Application& app, const LifecycleEvent& event)> on_event;
  // Placed in every page's main frame at document start.
  std::optional<std::string> page_script;
  std::function<desktop::NavigationDecision(const std::string& webview_label,
                                            const std::string& url)>
      on_navigation;
  std::function<void(const std::string& webview_label, desktop::PageLoadEvent event,
                     const std::string& url)>
      on_page_load;
};

}  // namespace vantorel
