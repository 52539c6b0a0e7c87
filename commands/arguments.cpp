/*
 * Turns a call's body into Arguments, lets a command read them, and replies with what it returns.
 * The handler from command_table finds the command by name and leaves the rest to answer, so a
 * failure in the body, in a member or in the command itself reaches the page the same way, as one
 * failed reply with a text.
 */
#include "commands/arguments.hpp"

#include <memory>
#include <utility>
#include <variant>

#include "shell/command_context.hpp"

namespace vantorel {

Result<Arguments> Arguments::of(CommandCall& call) {
  // The body moves into the arguments: copying a JSON value costs a call per member and level.
  if (auto* bytes = std::get_if<Bytes>(&call.invocation.request.body)) {
    // The object stays empty and raw_ is set; required and optional test raw_ first, so reading a
    // member of a bytes body fails with not_bytes, not as a missing key.
    Arguments args(call.command, nlohmann::json::object());
    args.raw_ = std::move(bytes->data);
    return args;
  }
  nlohmann::json* body = read_json(call.invocation.request.body);
  if (body->is_null())
    return Arguments(call.command, nlohmann::json::object());
  if (!body->is_object())
    return fail("the arguments of command `" + call.command + "` must be a JSON object");
  // The call's body is moved from after this, so arguments can be taken only once per call.
  return Arguments(call.command, std::move(*body));
}

Error Arguments::not_bytes() const {
  return fail("the arguments of command `" + command_ + "` must be a JSON object, not bytes");
}

Result<std::string> Arguments::required_bytes(const std::string& key) const {
  const auto numbers = VANTOREL_TRY(required<nlohmann::json>(key));
  if (!numbers.is_array())
    return invalid(key, "expected an array of numbers from 0 to 255");
  std::string bytes;
  bytes.reserve(numbers.size());
  for (const auto& number : numbers) {
    // The kind is tested before get, which would throw on a string. [72, 105] gives "Hi"; -1, 256
    // and 1.5 are refused.
    if (!number.is_number_unsigned() || number.get<std::uint64_t>() > 255)
      return invalid(key, "expected an array of numbers from 0 to 255, found " + number.dump());
    bytes += static_cast<char>(number.get<std::uint8_t>());
  }
  return bytes;
}

Error Arguments::invalid(const std::string& key, const std::string& reason) const {
  return fail("invalid args `" + key + "` for command `" + command_ + "`: " + reason);
}

// A null member counts as missing. The pointer leads into object_ and is good only while these
// arguments live.
const nlohmann::json* Arguments::find(const std::string& key) const {
  const auto it = object_.find(key);
  return it == object_.end() || it->is_null() ? nullptr : &*it;
}

namespace {

template <class Value>
void answer(const std::function<Result<Value>(CommandContext&, const CommandCall&,
                                              const Arguments&)>& command,
            CommandContext& shell, CommandCall& call) {
  auto args = Arguments::of(call);
  Result<Value> outcome = args ? command(shell, call, *args) : Result<Value>(args.error());
  call.invocation.reply(outcome ? command_success(std::move(*outcome))
                                : command_failure(outcome.error().message));
}

}  // namespace

CommandHandler command_table(std::map<std::string, Command> commands,
                             std::map<std::string, BytesCommand> bytes_commands) {
  // Copies of the handler share one read-only set of tables.
  auto json_table = std::make_shared<const std::map<std::string, Command>>(std::move(commands));
  auto bytes_table =
      std::make_shared<const std::map<std::string, BytesCommand>>(std::move(bytes_commands));
  return [json_table, bytes_table](CommandContext& shell, CommandCall& call) {
    // A name in both tables is answered from this one.
    if (const auto command = json_table->find(call.command); command != json_table->end()) {
      answer(command->second, shell, call);
      return true;
    }
    if (const auto command = bytes_table->find(call.command); command != bytes_table->end()) {
      answer(command->second, shell, call);
      return true;
    }
    // At this point nothing has been moved out of the call and no reply sent, so the caller can
    // still have it answered elsewhere.
    return false;
  };
}

}  // namespace vantorel
