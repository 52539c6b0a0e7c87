// Reading a command's arguments, and answering from a table of commands. A page sends a
// command's arguments as one JSON object (an empty or null body reads as no arguments); each
// command reads the members it takes. A member that is missing or of the wrong kind fails with
//   invalid args `<key>` for command `<command>`: <reason>
// where the reason is "command <command> missing required key <key>" for a missing member and
// the JSON reader's own text for a member of the wrong type.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include <nlohmann/json.hpp>

#include "base/result.hpp"
#include "shell/command_group.hpp"

namespace vantorel {

class Arguments {
 public:
  Arguments(std::string command, nlohmann::json object)
      : command_(std::move(command)), object_(std::move(object)) {}

  // The arguments of a call: its JSON body, which must be an object, null or absent, or raw
  // bytes, which only commands that read raw_bytes() take. The body moves out of the call.
  static Result<Arguments> of(CommandCall& call);

  const std::string& command() const { return command_; }
  // The request's body when it was raw bytes.
  const std::optional<std::string>& raw_bytes() const { return raw_; }

  // The member as bytes: a JSON array of numbers from 0 to 255.
  Result<std::string> required_bytes(const std::string& key) const;

  // The member, read as T; fails when it is missing (or null) or not a T.
  template <class T>
  Result<T> required(const std::string& key) const {
    if (raw_)
      return not_bytes();
    const nlohmann::json* member = find(key);
    if (member == nullptr)
      return invalid(key, "command " + command_ + " missing required key " + key);
    return read<T>(key, *member);
  }

  // The member, read as T; none when it is missing or null, fails when it is not a T.
  template <class T>
  Result<std::optional<T>> optional(const std::string& key) const {
    if (raw_)
      return not_bytes();
    const nlohmann::json* member = find(key);
    if (member == nullptr)
      return std::optional<T>();
    auto value = read<T>(key, *member);
    if (!value)
      return value.error();
    return std::optional<T>(std::move(*value));
  }

  // The failure text for a member that was read but does not fit.
  Error invalid(const std::string& key, const std::string& reason) const;

 private:
  const nlohmann::json* find(const std::string& key) const;
  Error not_bytes() const;

  template <class T>
  Result<T> read(const std::string& key, const nlohmann::json& member) const {
    if constexpr (std::is_integral_v<T> && !std::is_same_v<T, bool>) {
      // The JSON reader would wrap a negative or too large number around silently.
      if (member.is_number_integer() && !in_range<T>(member))
        return invalid(key, "the number " + member.dump() + " is out of range");
    }
    try {
      return member.get<T>();
    } catch (const nlohmann::json::exception& e) {
      return invalid(key, e.what());
    }
  }

  template <class T>
  static bool in_range(const nlohmann::json& number) {
    if (number.is_number_unsigned())
      return number.get<std::uint64_t>() <=
             static_cast<std::uint64_t>(std::numeric_limits<T>::max());
    const auto value = number.get<std::int64_t>();
    return value >= static_cast<std::int64_t>(std::numeric_limits<T>::min()) &&
           (value < 0 || static_cast<std::uint64_t>(value) <=
                             static_cast<std::uint64_t>(std::numeric_limits<T>::max()));
  }

  std::string command_;
  nlohmann::json object_;
  std::optional<std::string> raw_;
};

// One command: reads its arguments and answers a JSON value, or fails with a text.
using Command = std::function<Result<nlohmann::json>(CommandContext& shell, const CommandCall& call,
                                                     const Arguments& args)>;

// One command that answers raw bytes (the page receives an ArrayBuffer's worth of numbers).
using BytesCommand = std::function<Result<Bytes>(CommandContext& shell, const CommandCall& call,
                                                 const Arguments& args)>;

// A group's command handler that answers the commands of the tables: it says it lacks any
// other, and replies with the command's value or its failure text.
CommandHandler command_table(std::map<std::string, Command> commands,
                             std::map<std::string, BytesCommand> bytes_commands = {});

}  // namespace vantorel
