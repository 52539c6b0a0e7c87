/*
 * Reports on and acts on web views by way of the windows that hold them. Apart from the listing,
 * each command first has target_window choose the window and then passes its id to the desktop,
 * which knows a web view by that id. bounds serves the two geometry questions and on_view builds
 * the commands that need nothing but the window; commands that only act answer null.
 */
#include "commands/webview_group.hpp"

#include <cmath>
#include <string>

#include "bridge/page_scripts.hpp"
#include "commands/arguments.hpp"
#include "commands/target.hpp"
#include "commands/window_group.hpp"
#include "shell/command_context.hpp"

namespace vantorel {
namespace {

using json = nlohmann::json;
using Args = const Arguments&;
using Call = const CommandCall&;

// The zoom levels a page may ask for, as the zoom keys keep them.
constexpr double kMinZoom = 0.2;
// Both limits are themselves allowed. The refusal text in set_webview_zoom spells the two numbers
// out, so it has to change together with them.
constexpr double kMaxZoom = 10;

// An empty answer from the desktop becomes a failure that names the window, so the callers can
// take position or size from the result directly.
Result<desktop::PixelRect> bounds(CommandContext& shell, Call call, Args args) {
  const auto target = VANTOREL_TRY(target_window(shell, call, args));
  const auto rect = shell.desktop().webview_bounds(target.id);
  if (!rect)
    return fail("the window `" + target.label + "` shows no web view");
  return *rect;
}

// Makes a command from a Desktop method that takes only a window id. An action with a further
// argument, such as set_zoom, needs a handler of its own.
Command on_view(Result<void> (desktop::Desktop::*action)(desktop::WindowId)) {
  return [action](CommandContext& shell, Call call, Args args) -> Result<json> {
    const auto target = VANTOREL_TRY(target_window(shell, call, args));
    VANTOREL_TRY((shell.desktop().*action)(target.id));
    return json(nullptr);
  };
}

}  // namespace

CommandGroup webview_command_group() {
  CommandGroup group;
  group.name = "webview";
  group.page_script = webview_group_script();
  group.on_command = command_table({
      {"get_all_webviews",
       [](CommandContext& shell, Call, Args) -> Result<json> {
         // Starts as an array, because a default json value is null and would be answered as such
         // if there were no web views.
         json list = json::array();
         for (const auto& [webview, window] : shell.webview_labels())
           list.push_back({{"label", webview}, {"windowLabel", window}});
         return list;
       }},
      {"webview_position",
       [](CommandContext& shell, Call call, Args args) -> Result<json> {
         return to_json(VANTOREL_TRY(bounds(shell, call, args)).position);
       }},
      {"webview_size",
       [](CommandContext& shell, Call call, Args args) -> Result<json> {
         return to_json(VANTOREL_TRY(bounds(shell, call, args)).size);
       }},
      {"internal_toggle_devtools", on_view(&desktop::Desktop::toggle_inspector)},
      {"print", on_view(&desktop::Desktop::print)},
      {"set_webview_zoom",
       [](CommandContext& shell, Call call, Args args) -> Result<json> {
         const auto target = VANTOREL_TRY(target_window(shell, call, args));
         const auto value = VANTOREL_TRY(args.required<double>("value"));
         // NaN compares false with both limits and would slip through the range test alone, hence
         // the separate check for a finite number.
         if (!std::isfinite(value) || value < kMinZoom || value > kMaxZoom) {
           return args.invalid(
               "value", "the zoom level must lie between 0.2 and 10, not " + json(value).dump());
         }
         VANTOREL_TRY(shell.desktop().set_zoom(target.id, value));
         return json(nullptr);
       }},
  });
  return group;
}

}  // namespace vantorel
