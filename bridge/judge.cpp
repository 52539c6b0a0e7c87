/*
 * Turns a command request into a verdict in a fixed order: the invoke key, then the page's origin
 * class and the permission table, and last whether the identifier names a group's command. The
 * first check that fails settles the verdict, so a request with a wrong key is neither classed nor
 * looked up. The two page checks at the end reuse the same key comparison and origin rules without
 * consulting the table.
 */
#include "bridge/judge.hpp"

#include <algorithm>
#include <optional>
#include <utility>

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
  // Without a bar it is still a group command: "plugin:a" gives group "a" and an empty command.
  if (bar == std::string_view::npos)
    return GroupCommand{std::string(rest), ""};
  const std::string_view command = rest.substr(bar + 1);
  // "plugin:a|b|c" gives "a" and "b"; without a second bar, find returns npos and substr keeps the
  // whole rest.
  return GroupCommand{std::string(rest.substr(0, bar)),
                      std::string(command.substr(0, command.find('|')))};
}

}  // namespace

bool equal_in_constant_time(std::string_view a, std::string_view b) {
  // The loop runs over the longer text and reads zeros past the end of the shorter. Those zeros
  // could equal real NUL characters, so a difference in length is counted before the loop.
  const std::size_t length = std::max(a.size(), b.size());
  unsigned difference = a.size() == b.size() ? 0 : 1;
  for (std::size_t i = 0; i < length; ++i) {
    const auto x = static_cast<unsigned char>(i < a.size() ? a[i] : 0);
    const auto y = static_cast<unsigned char>(i < b.size() ? b[i] : 0);
    difference |= static_cast<unsigned>(x ^ y);
  }
  return difference == 0;
}

// Only the address of `err` is kept, so the stream must outlive the judge.
CommandJudge::CommandJudge(std::string invoke_key, Permissions permissions,
                           OriginRules origin_rules, std::ostream& err,
                           std::shared_ptr<LineBudget> lines)
    : invoke_key_(std::move(invoke_key)),
      permissions_(std::move(permissions)),
      origin_rules_(std::move(origin_rules)),
      err_(&err),
      lines_(std::move(lines)) {}

Verdict CommandJudge::judge(const Sender& sender, const CommandRequest& request) {
  if (!equal_in_constant_time(request.invoke_key, invoke_key_)) {
    if (auto line =
            lines_->line("A command request carried a wrong invoke key; it was not answered."))
      *err_ << *line << '\n';
    return Unanswered{};
  }

  const OriginClass origin = class_origin(request.page_url, origin_rules_);
  auto entries =
      permissions_.resolve(request.identifier, sender.window_label, sender.webview_label, origin);
  auto group_command = split_group_command(request.identifier);

  // An app command from a local page while app commands are unchecked, and the channel fetch
  // command from any page, pass without a grant. For them `entries` may be empty, hence the
  // value_or below.
  const bool skips_table = (!group_command && std::holds_alternative<Local>(origin) &&
                            !permissions_.app_commands_checked()) ||
                           request.identifier == vocabulary::kChannelFetchCommand;
  if (!skips_table && !entries)
    return Refused{command_failure("Command " + request.identifier + " not allowed by ACL")};
  // This comes after the table's answer, so a page without a grant hears "not allowed" here, not
  // "not found".
  if (!group_command)
    return Refused{command_failure("Command " + request.identifier + " not found")};
  return Admitted{std::move(group_command->group), std::move(group_command->command),
                  entries.value_or(std::vector<PermissionEntry>{})};
}

bool CommandJudge::is_own_page(const std::string& page_url) const {
  return std::holds_alternative<Local>(class_origin(page_url, origin_rules_));
}

bool CommandJudge::worth_reading(std::string_view invoke_key, const std::string& page_url) const {
  return equal_in_constant_time(invoke_key, invoke_key_) && is_own_page(page_url);
}

}  // namespace vantorel
