/*
 * Answers questions about windows, monitors and the pointer from what the desktop reports during
 * the call; nothing is kept between calls. Most window questions are built by query or flag:
 * state_of finds the window and reads its state, and a small function picks the value out of it.
 * Monitor questions fetch the list anew and choose from it with primary or monitor_at, where
 * finding none is answered with null. Only the maximise toggle and the drag change anything.
 */
#include "commands/window_group.hpp"

#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "bridge/page_scripts.hpp"
#include "commands/arguments.hpp"
#include "commands/target.hpp"
#include "shell/command_context.hpp"

namespace vantorel {

using json = nlohmann::json;

json to_json(const desktop::PixelPoint& point) {
  return {{"x", point.x}, {"y", point.y}};
}

json to_json(const desktop::PixelSize& size) {
  return {{"width", size.width}, {"height", size.height}};
}

json to_json(const desktop::Monitor& monitor) {
  // nlohmann::json reads a braced list as an object only if each element is a pair that begins
  // with a string; an element of another shape would turn the whole answer into an array.
  return {{"name", monitor.name},
          {"position", to_json(monitor.area.position)},
          {"size", to_json(monitor.area.size)},
          {"workArea",
           {{"position", to_json(monitor.work_area.position)},
            {"size", to_json(monitor.work_area.size)}}},
          {"scaleFactor", monitor.scale_factor},
          {"primary", monitor.primary}};
}

namespace {

using Args = const Arguments&;
using Call = const CommandCall&;

// No monitor is an ordinary answer to a page, not a failure, so it becomes null.
json monitor_or_null(const std::optional<desktop::Monitor>& monitor) {
  return monitor ? to_json(*monitor) : json(nullptr);
}

// Takes the first match in the desktop's order, which decides between monitors whose areas
// overlap. A point in a gap between monitors, or beyond them all, gives nothing. The monitor is
// returned as a copy, so callers may pass a temporary list.
std::optional<desktop::Monitor> monitor_at(const std::vector<desktop::Monitor>& monitors,
                                           desktop::PixelPoint point) {
  for (const auto& monitor : monitors) {
    if (monitor.area.contains(point))
      return monitor;
  }
  return std::nullopt;
}

// The primary monitor; the first one when none is marked (an X server without a primary
// output).
std::optional<desktop::Monitor> primary(const std::vector<desktop::Monitor>& monitors) {
  for (const auto& monitor : monitors) {
    if (monitor.primary)
      return monitor;
  }
  // Must come before front(), which is undefined on an empty vector.
  if (monitors.empty())
    return std::nullopt;
  return monitors.front();
}

// The state together with the window it was read from, for commands that decide by the state and
// then act on the window's id.
struct StateOf {
  TargetWindow window;
  desktop::WindowState state;
};

// Finding the window and reading its state are separate steps, and the window can be missing at
// the second one; in particular, the sender's own window is taken from the call without a lookup.
// An empty state is therefore reported as a window that is gone.
Result<StateOf> state_of(CommandContext& shell, Call call, Args args) {
  auto window = VANTOREL_TRY(target_window(shell, call, args));
  auto state = shell.desktop().window_state(window.id);
  if (!state)
    return fail("the window `" + window.label + "` is gone");
  return StateOf{std::move(window), std::move(*state)};
}

// A command answering from the window's state.
Command query(std::function<json(const desktop::WindowState&)> answer) {
  // The answer function runs only once a state has been read, so it needs no case for a missing
  // window.
  return [answer = std::move(answer)](CommandContext& shell, Call call, Args args) -> Result<json> {
    return answer(VANTOREL_TRY(state_of(shell, call, args)).state);
  };
}

// Takes a pointer to a bool member of WindowState, so a new yes-or-no question needs only a line
// in the table.
Command flag(bool desktop::WindowState::*member) {
  return query([member](const desktop::WindowState& s) { return json(s.*member); });
}

// A command that answers null on this desktop whatever the window: what it asks exists only on
// other systems. The window is still checked.
Command null_here() {
  return [](CommandContext& shell, Call call, Args args) -> Result<json> {
    // Run only for its failure: a label that names no window is refused here as in the other
    // commands, instead of being answered with null.
    VANTOREL_TRY(target_window(shell, call, args));
    return json(nullptr);
  };
}

}  // namespace

CommandGroup window_command_group() {
  using S = const desktop::WindowState&;
  CommandGroup group;
  group.name = "window";
  group.page_script = window_group_script();
  group.on_command = command_table({
      {"activity_name", null_here()},
      {"scene_identifier", null_here()},
      {"title", query([](S s) { return json(s.title); })},
      {"scale_factor", query([](S s) { return json(s.scale_factor); })},
      {"theme", query([](S s) { return json(s.theme == Theme::Dark ? "dark" : "light"); })},
      {"inner_position", query([](S s) { return to_json(s.inner_position); })},
      {"outer_position", query([](S s) { return to_json(s.outer_position); })},
      {"inner_size", query([](S s) { return to_json(s.inner_size); })},
      {"outer_size", query([](S s) { return to_json(s.outer_size); })},
      {"is_always_on_top", flag(&desktop::WindowState::always_on_top)},
      {"is_closable", flag(&desktop::WindowState::closable)},
      {"is_decorated", flag(&desktop::WindowState::decorated)},
      {"is_enabled", flag(&desktop::WindowState::enabled)},
      {"is_focused", flag(&desktop::WindowState::focused)},
      {"is_fullscreen", flag(&desktop::WindowState::fullscreen)},
      {"is_maximizable", flag(&desktop::WindowState::maximizable)},
      {"is_maximized", flag(&desktop::WindowState::maximized)},
      {"is_minimizable", flag(&desktop::WindowState::minimizable)},
      {"is_minimized", flag(&desktop::WindowState::minimized)},
      {"is_resizable", flag(&desktop::WindowState::resizable)},
      {"is_visible", flag(&desktop::WindowState::visible)},
      {"get_all_windows",
       [](CommandContext& shell, Call, Args) -> Result<json> {
         return json(shell.window_labels());
       }},
      {"available_monitors",
       [](CommandContext& shell, Call, Args) -> Result<json> {
         // An explicit array, so that a desktop without monitors is answered with an empty list
         // and not with null.
         json list = json::array();
         for (const auto& monitor : shell.desktop().monitors())
           list.push_back(to_json(monitor));
         return list;
       }},
      {"primary_monitor",
       [](CommandContext& shell, Call, Args) -> Result<json> {
         return monitor_or_null(primary(shell.desktop().monitors()));
       }},
      {"current_monitor",
       [](CommandContext& shell, Call call, Args args) -> Result<json> {
         const auto s = VANTOREL_TRY(state_of(shell, call, args)).state;
         // The centre of the outer frame decides, not its corner. A window at x 1800 that is 400
         // wide has its centre at x 2000 and so counts to a monitor that begins at 1920, although
         // its left edge lies before it. A window whose centre is on no monitor gets null.
         const desktop::PixelPoint centre{s.outer_position.x + s.outer_size.width / 2,
                                          s.outer_position.y + s.outer_size.height / 2};
         return monitor_or_null(monitor_at(shell.desktop().monitors(), centre));
       }},
      {"monitor_from_point",
       [](CommandContext& shell, Call, Args args) -> Result<json> {
         const auto x = VANTOREL_TRY(args.required<double>("x"));
         const auto y = VANTOREL_TRY(args.required<double>("y"));
         if (!std::isfinite(x) || !std::isfinite(y))
           return fail("the point must have finite coordinates");
         // Rounded down and not towards zero, so that points left of or above the origin stay
         // there: -0.5 becomes -1, where a plain cast would give 0 and move the point onto a
         // monitor that begins at 0.
         const desktop::PixelPoint point{static_cast<std::int64_t>(std::floor(x)),
                                         static_cast<std::int64_t>(std::floor(y))};
         return monitor_or_null(monitor_at(shell.desktop().monitors(), point));
       }},
      {"cursor_position",
       [](CommandContext& shell, Call, Args) -> Result<json> {
         const auto position = shell.desktop().cursor_position();
         if (!position)
           return fail("the pointer's position cannot be read on this desktop");
         return to_json(*position);
       }},
      {"internal_toggle_maximize",
       [](CommandContext& shell, Call call, Args args) -> Result<json> {
         // Needs the state and not just the target, because the two permissions are checked before
         // the toggle.
         const auto target = VANTOREL_TRY(state_of(shell, call, args));
         // As the title bar's double click: only a window that may be maximised and resized.
         if (target.state.resizable && target.state.maximizable)
           shell.desktop().toggle_maximized(target.window.id);
         // Null is also the answer when the window was left as it is, so a page cannot tell from
         // it whether the toggle took place.
         return json(nullptr);
       }},
      {"start_dragging",
       [](CommandContext& shell, Call call, Args args) -> Result<json> {
         // Dragging depends on nothing in the window's state, so the id is enough and the state is
         // not read.
         const auto target = VANTOREL_TRY(target_window(shell, call, args));
         VANTOREL_TRY(shell.desktop().start_move_drag(target.id));
         return json(nullptr);
       }},
  });
  return group;
}

}  // namespace vantorel
