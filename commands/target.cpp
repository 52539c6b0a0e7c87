#include "commands/target.hpp"

#include <optional>

#include "shell/command_context.hpp"

namespace vantorel {

Result<TargetWindow> target_window(CommandContext& shell, const CommandCall& call,
                                   const Arguments& args) {
  const std::optional<std::string> label = VANTOREL_TRY(args.optional<std::string>("label"));
  // The sender's own window came with the call; only another window is looked up.
  if (!label)
    return TargetWindow{call.webview.window_label(), call.webview.window()};
  const auto id = shell.window_id(*label);
  if (!id)
    return args.invalid("label", "there is no window labelled `" + *label + "`");
  return TargetWindow{*label, *id};
}

}  // namespace vantorel
