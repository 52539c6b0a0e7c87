/*
 * Answers the event commands a page sends: the handler takes the JSON body apart, hands it to
 * listen, unlisten or emit, and turns their Result into one reply. Listeners live in the shell's
 * event registry, filed under the event name with the web view's label and the document that
 * asked. Each path checks the event name before the shell sees it.
 */
#include "commands/event_group.hpp"

#include <optional>
#include <string>
#include <variant>

#include "bridge/page_scripts.hpp"
#include "shell/command_context.hpp"
#include "shell/event_listeners.hpp"

namespace vantorel {
namespace {

using json = nlohmann::json;

const json* arguments_of(CommandCall& call) {
  return read_json(call.invocation.request.body);
}

Result<std::string> event_name(const json& args) {
  if (!args.contains("event") || !args["event"].is_string())
    return fail("the event name must be a string");
  std::string name = args["event"].get<std::string>();
  if (!is_valid_event_name(name)) {
    return fail(
        "an event name may only hold ASCII letters, digits and the characters -, /, : and _");
  }
  return name;
}

// The range is tested on the 64-bit value before the cast: 4294967296 is refused, where the cast
// alone would make it 0. Negative numbers and fractions fail is_number_unsigned.
Result<std::uint32_t> id_member(const json& args, const char* member) {
  if (!args.contains(member) || !args[member].is_number_unsigned() ||
      args[member].get<std::uint64_t>() > 0xFFFFFFFFu) {
    return fail(std::string("\"") + member + "\" must be an unsigned 32-bit number");
  }
  return static_cast<std::uint32_t>(args[member].get<std::uint64_t>());
}

Result<json> listen(CommandContext& shell, const CommandCall& call, const json& args) {
  const std::string name = VANTOREL_TRY(event_name(args));
  const EventTarget target =
      VANTOREL_TRY(read_event_target(args.value("target", json{{"kind", "Any"}})));
  const std::uint32_t handler = VANTOREL_TRY(id_member(args, "handler"));
  // A listener is filed under its document, so without one there is nothing to tie it to.
  if (!call.document)
    return fail("the page that asked to listen is no longer on show");
  // The listener is added first because the script carries the id that add returns.
  const std::uint32_t id =
      shell.events().add(name, target, handler, call.webview.label(), *call.document);
  shell.evaluate_in_document(
      call.webview.label(), *call.document,
      listener_registration_script(name, id, to_json(target).dump(), handler));
  return json(id);
}

Result<json> unlisten(CommandContext& shell, const CommandCall& call, const json& args) {
  const std::string name = VANTOREL_TRY(event_name(args));
  const std::uint32_t id = VANTOREL_TRY(id_member(args, "eventId"));
  // With no document there is no listener to look up, and the page still gets null.
  if (call.document)
    shell.events().remove(name, id, call.webview.label(), *call.document);
  return json(nullptr);
}

Result<json> emit(CommandContext& shell, const json& args, bool with_target) {
  const std::string name = VANTOREL_TRY(event_name(args));
  std::optional<EventTarget> target;
  // Unlike listen, a missing target does not become Any here; null goes to read_event_target.
  if (with_target)
    target = VANTOREL_TRY(read_event_target(args.value("target", json(nullptr))));
  shell.emit_event(name, args.value("payload", json(nullptr)), target);
  return json(nullptr);
}

}  // namespace

CommandGroup event_command_group() {
  CommandGroup group;
  group.name = "event";
  group.page_script = event_group_script();
  group.on_command = [](CommandContext& shell, CommandCall& call) {
    const auto& command = call.command;
    // False leaves the call unanswered; once past this test, the handler replies exactly once and
    // returns true.
    if (command != "listen" && command != "unlisten" && command != "emit" && command != "emit_to") {
      return false;
    }
    const json* args = arguments_of(call);
    // This failure stands when the body is not a JSON object, since no branch below then replaces
    // it.
    Result<json> outcome = fail("the arguments must be a JSON object");
    if (args != nullptr && args->is_object()) {
      if (command == "listen")
        outcome = listen(shell, call, *args);
      else if (command == "unlisten")
        outcome = unlisten(shell, call, *args);
      else
        outcome = emit(shell, *args, command == "emit_to");
    }
    call.invocation.reply(outcome ? command_success(std::move(*outcome))
                                  : command_failure(outcome.error().message));
    return true;
  };
  return group;
}

}  // namespace vantorel
