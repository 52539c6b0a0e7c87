// Judging a command request: the invoke key, the page's origin and the permission table decide
// whether the command it names may run. The judge decides and reports; it runs nothing, so what
// it decides is a value the caller acts on.
#pragma once

#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <variant>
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

// The web view that sent a request, and its window (a web view never moves between windows).
struct Sender {
  std::string webview_label;
  std::string window_label;
};

// The request may run: the command of that group, admitted by those entries.
struct Admitted {
  std::string group;
  std::string command;
  std::vector<PermissionEntry> entries;
};
// The request may not run; the page gets this failure.
struct Refused {
  CommandOutcome answer;
};
// The request carried a wrong invoke key: it gets no answer at all.
struct Unanswered {};

using Verdict = std::variant<Admitted, Refused, Unanswered>;

class CommandJudge {
 public:
  // `err` receives one line for a request with a wrong invoke key, which shows neither key, when
  // `lines` lets it through: a page may send requests with any key as fast as it likes, so the
  // line takes its turn in the budget of every line pages can cause.
  CommandJudge(std::string invoke_key, Permissions permissions, OriginRules origin_rules,
               std::ostream& err, std::shared_ptr<LineBudget> lines);

  const std::string& invoke_key() const { return invoke_key_; }
  const Permissions& permissions() const { return permissions_; }
  const OriginRules& origin_rules() const { return origin_rules_; }

  // What becomes of the request. Refusals: "Command <identifier> not allowed by ACL" when the
  // table grants nothing, "Command <identifier> not found" for an admitted request that names no
  // group (the application has no commands of its own). Callable from any thread.
  Verdict judge(const Sender& sender, const CommandRequest& request);

  // Whether the page at `page_url` is one of the shell's own (by the origin rules).
  bool is_own_page(const std::string& page_url) const;
  // Whether a request that presents `invoke_key` from the page at `page_url` is worth reading
  // past its head: only one of the shell's own pages with this run's key. The table grants
  // nothing to any other page, and a wrong key gets no answer at all, so such a request is
  // answered from its head alone and what it carries is never read. Says nothing, and writes no
  // line, about a wrong key: the request is judged as usual when it comes in whole.
  bool worth_reading(std::string_view invoke_key, const std::string& page_url) const;

 private:
  std::string invoke_key_;
  Permissions permissions_;
  OriginRules origin_rules_;
  std::ostream* err_;
  std::shared_ptr<LineBudget> lines_;
};

// Whether two texts are equal, in a time that does not depend on where they first differ.
bool equal_in_constant_time(std::string_view a, std::string_view b);

}  // namespace vantorel
