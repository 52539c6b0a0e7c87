#include "bridge/judge.hpp"

#include <algorithm>
#include <optional>

#include "bridge/vocabulary.hpp"

namespace vantorel {
namespace {

constexpr std::string_view kGroupPrefix = "plugin:";

struct GroupCommand {
  std::string group;
  std::string command;
};

// "plugin:<group>|<command>" names a command of a group; pieces after a second "|" are ignored.
// Any other identifier names an app command.
std::optional<GroupCommand> split_group_command(std::string_view identifier) {
  if (identifier.size() < kGroupPrefix.size() || !identifier.starts_with(kGroupPrefix))
    return std::nullopt;
  const std::string_view rest = identifier.substr(kGroupPrefix.size());
  const std::size_t bar = rest.find('|');
  if (bar == std::string_view::npos)
    return GroupCommand{std::string(rest), ""};
  const std::string_view command = rest.substr(bar + 1);
  return GroupCommand{std::string(rest.substr(0, bar)),
                      std::string(command.substr(0, command.find('|')))};
}

}  // namespace

bool equal_in_constant_time(std::string_view a, std::string_view b) {
  const std::size_t length = std::max(a.size(), b.size());
  unsigned difference = a.size() == b.size() ? 0 : 1;
  for (std::size_t i = 0; i < length; ++i) {
    const auto x = static_cast<unsigned char>(i < a.size() ? a[i] : 0);
    const auto y = static_cast<unsigned char>(i < b.size() ? b[i] : 0);
    difference |= static_cast<unsigned>(x ^ y);
  }
  return difference == 0;
}

void judge_and_dispatch(const Judge& judge, const Sender& sender, CommandRequest request,
                        Reply reply) {
  if (!equal_in_constant_time(request.invoke_key, judge.invoke_key)) {
    if (const auto grant = judge.wrong_key_lines.take(); grant.write) {
      judge.err << "A command request carried a wrong invoke key; it was not answered.";
      if (grant.held_back > 0)
        judge.err << " (" << grant.held_back << " more such requests were not reported.)";
      judge.err << '\n';
    }
    return;
  }
  // A command that replies and still answers "not taken" cannot make the page hear twice.
  reply = reply_once(std::move(reply));

  const OriginClass origin = class_origin(request.page_url, judge.origin_rules);
  auto entries = judge.permissions.resolve(request.identifier, sender.window_label,
                                           sender.webview_label, origin);
  const auto group_command = split_group_command(request.identifier);

  const bool skips_table = (!group_command && std::holds_alternative<Local>(origin) &&
                            !judge.permissions.app_commands_checked()) ||
                           request.identifier == vocabulary::kChannelFetchCommand;
  if (!skips_table && !entries) {
    reply(command_failure("Command " + request.identifier + " not allowed by ACL"));
    return;
  }

  const std::string identifier = request.identifier;
  Invocation invocation{std::move(request), reply,
                        entries.value_or(std::vector<PermissionEntry>{})};
  if (group_command) {
    const bool taken = judge.dispatcher.to_group &&
                       judge.dispatcher.to_group(group_command->group, group_command->command,
                                                 std::move(invocation));
    if (!taken)
      reply(command_failure("Command " + group_command->command + " not found"));
  } else {
    const bool taken = judge.dispatcher.to_app && judge.dispatcher.to_app(std::move(invocation));
    if (!taken)
      reply(command_failure("Command " + identifier + " not found"));
  }
}

}  // namespace vantorel
