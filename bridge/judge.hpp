// Judging a command request and handing it on: the invoke key, the page's origin, the permission
// table, and then the command group (or the application) that runs the command.
#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "base/line_budget.hpp"
#include "bridge/command_request.hpp"
#include "bridge/permission_table.hpp"
#include "bridge/reply.hpp"

namespace vantorel {

// An admitted request on its way to the code that runs it, with the entries of the table that
// admitted it (none for requests that need no grant).
struct Invocation {
  CommandRequest request;
  Reply reply;
  std::vector<PermissionEntry> entries;
};

// Where admitted requests go. Each answers whether it took the request; one that answers no must
// not have replied. An empty function answers no.
struct Dispatcher {
  std::function<bool(const std::string& group, const std::string& command, Invocation&&)> to_group;
  std::function<bool(Invocation&&)> to_app;
};

// The web view that sent a request. The window label is read through the function because a web
// view can move between windows; it is called while the permission table is locked.
struct Sender {
  std::string webview_label;
  std::function<std::string()> window_label;
};

// What the application lends to judging.
struct Judge {
  std::string_view invoke_key;
  const Permissions& permissions;
  const OriginRules& origin_rules;
  const Dispatcher& dispatcher;
  std::ostream& err;            // where a request with a wrong invoke key is reported
  LineBudget& wrong_key_lines;  // how many such lines `err` may take a second
};

// How many lines about wrong invoke keys the shell writes a second at most: a page may send
// requests with any key as fast as it likes.
inline constexpr std::size_t kWrongKeyLinesPerSecond = 10;

// Judges the request and hands it on. The reply is called exactly once, with the command's
// outcome or with a refusal or not-found failure, except for a request with the wrong invoke key:
// that one gets no reply at all, and one line on `err` that shows neither key while the budget
// allows (the next line written says how many were held back).
void judge_and_dispatch(const Judge& judge, const Sender& sender, CommandRequest request,
                        Reply reply);

// Whether two texts are equal, in a time that does not depend on where they first differ.
bool equal_in_constant_time(std::string_view a, std::string_view b);

}  // namespace vantorel
