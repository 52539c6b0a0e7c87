#include "commands/arguments.hpp"

#include <memory>
#include <utility>
#include <variant>

#include "shell/application.hpp"

namespace vantorel {

Result<Arguments> Arguments::of(const CommandCall& call) {
  const auto* body = std::get_if<nlohmann::json>(&call.invocation.request.body);
  if (body == nullptr)
    return fail("the arguments of command `" + call.command + "` must be a JSON object, not bytes");
  if (body->is_null())
    return Arguments(call.command, nlohmann::json::object());
  if (!body->is_object())
    return fail("the arguments of command `" + call.command + "` must be a JSON object");
  return Arguments(call.command, *body);
}

Error Arguments::invalid(const std::string& key, const std::string& reason) const {
  return fail("invalid args `" + key + "` for command `" + command_ + "`: " + reason);
}

const nlohmann::json* Arguments::find(const std::string& key) const {
  const auto it = object_.find(key);
  return it == object_.end() || it->is_null() ? nullptr : &*it;
}

CommandHandler command_table(std::map<std::string, Command> commands) {
  auto table = std::make_shared<const std::map<std::string, Command>>(std::move(commands));
  return [table](Application& app, CommandCall&& call) {
    const auto command = table->find(call.command);
    if (command == table->end())
      return false;
    Result<nlohmann::json> outcome = fail("");
    if (auto args = Arguments::of(call)) {
      outcome = command->second(app, call, *args);
    } else {
      outcome = args.error();
    }
    call.invocation.reply(outcome ? command_success(std::move(*outcome))
                                  : command_failure(outcome.error().message));
    return true;
  };
}

}  // namespace vantorel
