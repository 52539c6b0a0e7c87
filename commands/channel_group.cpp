/*
 * Hands a page the channel message kept for it under a data id. The id arrives in a request
 * header, not in the arguments; the handler finds it, takes the message for the calling webview
 * and document, and replies with bytes or JSON according to its kind.
 */
#include "commands/channel_group.hpp"

#include <algorithm>
#include <string>
#include <string_view>

#include "bridge/vocabulary.hpp"
#include "shell/channels.hpp"
#include "shell/command_context.hpp"

namespace vantorel {
namespace {

// Ignores ASCII case only. The sizes are compared first, since std::equal reads b for the whole
// length of a.
bool same_header_name(std::string_view a, std::string_view b) {
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [&](char x, char y) { return lower(x) == lower(y); });
}

// The first match wins; the pointer leads into headers and lives no longer than they do.
const std::string* data_id(const desktop::Headers& headers) {
  for (const auto& [name, value] : headers) {
    if (same_header_name(name, vocabulary::kChannelDataIdHeader))
      return &value;
  }
  return nullptr;
}

}  // namespace

CommandGroup channel_command_group() {
  CommandGroup group;
  group.name = std::string(vocabulary::kChannelGroup);
  group.on_command = [](CommandContext& shell, CommandCall& call) {
    if (call.command != "fetch")
      return false;
    auto& reply = call.invocation.reply;
    // Only the document the data was kept for gets it, by the id it was given.
    const std::string* id = data_id(call.invocation.request.headers);
    auto message = id != nullptr
                       ? shell.channel_data().take(*id, call.webview.label(), call.document)
                       : std::nullopt;
    // A request without the header and an id with nothing kept end in the same failure.
    if (!message) {
      reply(command_failure("no channel data is kept under that id"));
      return true;
    }
    if (message->kind == ChannelMessage::Kind::Bytes) {
      reply(command_success(Bytes{std::move(message->data)}));
    } else {
      // With exceptions off, malformed text gives a discarded value instead of a throw.
      reply(command_success(nlohmann::json::parse(message->data, nullptr, false)));
    }
    return true;
  };
  return group;
}

}  // namespace vantorel
