#include "commands/target.hpp"

#include <optional>

#include "shell/command_context.hpp"

namespace vantorel {

Result<TargetWindow> target_window(CommandContext& shell, const CommandCall& call,
                                   const Arguments& args) {
  std::optional<std::string> label = VANTOREL_TRY(args.optional<std::string>("label"));
  if (!label) {
    label = shell.window_of_webview(call.webview_label);
    if (!label)
      return fail("the web view `" + call.webview_label + "` that sent the command is gone");
  }
  const auto id = shell.window_id(*label);
  if (!id)
    return args.invalid("label", "there is no window labelled `" + *label + "`");
  return TargetWindow{*label, *id};
}

}  // namespace vantorel
