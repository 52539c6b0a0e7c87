// What the shell is started with: the context builder, the command groups, and the switches read
// once at start-up.
#pragma once

#include <cstddef>
#include <iostream>
#include <ostream>
#include <vector>

#include "app/application.hpp"
#include "bridge/invoke_key.hpp"
#include "desktop/gl_compositing.hpp"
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
  // Whether editable fields are spell-checked in the user's languages (a build setting).
  bool spelling = false;
  // The user's word on GL compositing: desktop::kGlCompositingVariable.
  desktop::GlCompositingOverride gl_compositing = desktop::GlCompositingOverride::Auto;
};

}  // namespace vantorel
