// Starting the shell from any context: the product's run() calls run_shell() with the product's
// own configuration; tests and benchmarks call it with theirs and a desktop of their choice.
#pragma once

#include <cstddef>
#include <iostream>
#include <optional>
#include <ostream>
#include <vector>

#include "app/application.hpp"
#include "bridge/invoke_key.hpp"
#include "desktop/desktop.hpp"
#include "shell/command_group.hpp"
#include "shell/context.hpp"

namespace vantorel {

struct ShellConfig {
  // Builds the application context; runs on a thread of its own.
  ContextBuilder build_context;
  // The builder's command groups. Their set-up runs in the final initialisation pass, after
  // every group registered during start-up.
  std::vector<CommandGroup> groups;
  // The built-in groups, registered in this order during start-up, each set up at once.
  std::vector<CommandGroup> builtin_groups;
  RandomSource random = system_random;
  // Where fatal messages go.
  std::ostream* err = &std::cerr;
  std::size_t context_stack_size = kContextStackSize;
  // The application's own set-up hook, run at ready; this program has none.
  Application::SetupHook setup;
  // Whether web automation is asked for (the product reads its environment variable once).
  bool web_automation = false;
  // Whether the web inspector is on: a development build, or kInspectorVariable set to "true".
  bool inspector = false;
  // The user's word on GL compositing: desktop::kGlCompositingVariable.
  desktop::GlCompositingOverride gl_compositing = desktop::GlCompositingOverride::Auto;
};

// The environment variable that switches the web inspector on when set to exactly "true".
inline constexpr const char* kInspectorVariable = "VANTOREL_INSPECTOR";

// The environment variable that asks for web automation when set to exactly "true".
inline constexpr const char* kWebAutomationVariable = "VANTOREL_WEB_AUTOMATION";

// Whether a value of that variable (null when unset) asks for web automation.
bool asks_for_web_automation(const char* value);

// Starts the shell and runs its loop. Returns the exit status: 0 for a normal end (last window
// closed, or the desktop terminating the application), 101 after a fatal failure, whose message
// is then on `err`.
int run_shell(desktop::Desktop& desktop, ShellConfig config);

// Puts the product's command groups into the configuration: the URL opener among the builder's
// groups (so it stands first in the registry) and the built-in groups in their fixed order.
void add_product_groups(ShellConfig& config);

// The product's configuration: the context of this build (its settings record, package
// identity, icons, compiled-in asset store and permission table) and its command groups.
ShellConfig product_shell_config();

}  // namespace vantorel
