#include "commands/channel_group.hpp"

#include <algorithm>
#include <charconv>
#include <string>
#include <string_view>

#include "bridge/vocabulary.hpp"
#include "shell/application.hpp"
#include "shell/channels.hpp"

namespace vantorel {
namespace {

bool same_header_name(std::string_view a, std::string_view b) {
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [&](char x, char y) { return lower(x) == lower(y); });
}

std::optional<std::uint64_t> data_id(const desktop::Headers& headers) {
  for (const auto& [name, value] : headers) {
    if (!same_header_name(name, vocabulary::kChannelDataIdHeader))
      continue;
    std::uint64_t id = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), id);
    if (error == std::errc{} && end == value.data() + value.size())
      return id;
  }
  return std::nullopt;
}

}  // namespace

CommandGroup channel_command_group() {
  CommandGroup group;
  group.name = std::string(vocabulary::kChannelGroup);
  group.on_command = [](Application& app, CommandCall&& call) {
    if (call.command != "fetch")
      return false;
    auto& reply = call.invocation.reply;
    const auto id = data_id(call.invocation.request.headers);
    auto queue = app.state().get<ChannelDataQueue>();
    auto message = id && queue ? queue->take(*id) : std::nullopt;
    if (!message) {
      reply(command_failure("no channel data is kept under that id"));
      return true;
    }
    if (message->kind == ChannelMessage::Kind::Bytes) {
      reply(command_success(Bytes{std::move(message->data)}));
    } else {
      reply(command_success(nlohmann::json::parse(message->data, nullptr, false)));
    }
    return true;
  };
  return group;
}

}  // namespace vantorel
