// Judging command requests: invoke key, origin, permission table, and the hand-over.
#include "bridge/judge.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <set>
#include <sstream>
#include <string>

#include "bridge/vocabulary.hpp"
#include "content/schemes.hpp"

namespace vantorel {

// GoogleTest prints an outcome through this when a comparison fails. It finds it in the namespace
// of CommandOutcome, so it has to stay outside the unnamed namespace below.
void PrintTo(const CommandOutcome& outcome, std::ostream* out) {
  *out << (outcome.ok ? "ok " : "failure ");
  if (const auto* value = std::get_if<nlohmann::json>(&outcome.value))
    *out << value->dump();
  else
    *out << "<bytes>";
}

namespace {

using nlohmann::json;

// The wrong-key test derives near misses from this text: the last letter in the other case, and
// the text one character short. Change them together.
constexpr const char* kKey = "0123456789abcdefghij";
constexpr const char* kPanel = "https://panel.vantorel.com/login";
constexpr const char* kBuiltIn = "vantorel://localhost/index.html";

// What an admitted request hands over. The entries are the permission entries that let it in, and
// are empty for the channel fetch command, which needs no grant.
struct Handed {
  std::string group;
  std::string command;
  std::vector<PermissionEntry> entries;
};

// The judge with a table, and what became of the requests it judged: the admitted ones are
// handed to the registered group names, which answer with the command's name; another group name
// is not found.
struct Bench {
  explicit Bench(PermissionTable table = app_permission_table())
      : judge_(kKey, Permissions(std::move(table)), OriginRules{kAppSchemeOrigin, {}}, err, lines) {
  }

  // The tests also count on what is absent here: the table grants plugin:tray|new, but with no
  // "tray" in this set it ends as not found.
  std::set<std::string> groups = {"window", "opener", std::string(vocabulary::kChannelGroup)};
  std::vector<Handed> handed;
  std::ostringstream err;
  // Time stands still until a test adds to it. The budget's lambda below reads it at each call, so
  // a step forward takes effect with the next line.
  std::chrono::steady_clock::time_point now{};
  // The budget of every line pages cause, on the bench's clock.
  std::shared_ptr<LineBudget> lines =
      std::make_shared<LineBudget>(kPageLinesPerSecond, [this] { return now; });
  std::vector<CommandOutcome> replies;
  std::string window = "main";

  // Runs one request through the judge and records the result. A refusal is passed on as the judge
  // wrote it; an admitted request is answered here, by looking its group up in groups. A verdict
  // that is neither adds no reply, which is how a wrong key shows.
  void judge(std::string identifier, std::string page_url, std::string key = kKey) {
    CommandRequest request;
    request.identifier = std::move(identifier);
    request.page_url = std::move(page_url);
    request.invoke_key = std::move(key);
    request.body = json::object();
    const Verdict verdict = judge_.judge(Sender{"main", window}, request);
    if (const auto* refused = std::get_if<Refused>(&verdict)) {
      replies.push_back(refused->answer);
    } else if (const auto* admitted = std::get_if<Admitted>(&verdict)) {
      if (groups.contains(admitted->group)) {
        handed.push_back({admitted->group, admitted->command, admitted->entries});
        replies.push_back(command_success(json(admitted->command)));
      } else {
        replies.push_back(command_failure("Command " + admitted->command + " not found"));
      }
    }
  }

 private:
  // Declared last because members are built in declaration order: the constructor hands err and
  // lines to the judge, so both must exist before it, and they outlive it on destruction.
  CommandJudge judge_;
};

// A refusal quotes the whole identifier as sent, while not_found quotes the command's name alone.
// The difference lets a test tell a missing grant from a missing group.
CommandOutcome refused(const std::string& identifier) {
  return command_failure("Command " + identifier + " not allowed by ACL");
}
CommandOutcome not_found(const std::string& name) {
  return command_failure("Command " + name + " not found");
}

TEST(Judge, EveryCommandOfTheTableIsRefusedToThePanel) {
  Bench bench;
  const auto table = app_permission_table();
  for (const auto& [identifier, entries] : table.allowed) {
    // Cleared so that the comparison sees one reply. handed is left to pile up, so the check after
    // the loop covers the whole table.
    bench.replies.clear();
    bench.judge(identifier, kPanel);
    EXPECT_EQ(bench.replies, std::vector{refused(identifier)}) << identifier;
  }
  EXPECT_TRUE(bench.handed.empty());
}

TEST(Judge, AnswersByOriginTableAndRegisteredGroups) {
  const std::string fetch(vocabulary::kChannelFetchCommand);
  const std::vector<PermissionEntry> main_entry = {{Local{}, {"main"}, {}, std::nullopt}};
  struct Case {
    std::string identifier;
    const char* page_url;
    const char* window;
    CommandOutcome reply;
    std::optional<Handed> handed;
  };
  // "main2" and "Main", tried against an entry for "main", show that a label must match in full
  // and in case. fetch + "|more" shows that the channel fetch command is exempt by its exact
  // identifier, with nothing after it.
  const Case cases[] = {
      {"plugin:window|title", kBuiltIn, "main", command_success(json("title")),
       Handed{"window", "title", main_entry}},
      {"plugin:window|title", kBuiltIn, "main2", refused("plugin:window|title"), std::nullopt},
      {"plugin:window|title", kBuiltIn, "Main", refused("plugin:window|title"), std::nullopt},
      {"plugin:opener|open_url", kPanel, "main", refused("plugin:opener|open_url"), std::nullopt},
      {"plugin:opener|open_path", kBuiltIn, "main", refused("plugin:opener|open_path"),
       std::nullopt},
      // Resolves to none, so it is refused rather than not found.
      {"plugin:window|no_such_command", kBuiltIn, "main", refused("plugin:window|no_such_command"),
       std::nullopt},
      // Granted, but no tray group is registered: not found, by the command's name alone.
      {"plugin:tray|new", kBuiltIn, "main", not_found("new"), std::nullopt},
      // App commands: from the shell's own pages they skip the table and find no handler.
      {"open_url", kBuiltIn, "main", not_found("open_url"), std::nullopt},
      {"open_url", kPanel, "main", refused("open_url"), std::nullopt},
      {"plugin", kBuiltIn, "main", not_found("plugin"), std::nullopt},
      // The channel fetch command needs no grant, from any page.
      {fetch, kPanel, "main", command_success(json("fetch")),
       Handed{std::string(vocabulary::kChannelGroup), "fetch", {}}},
      {fetch + "|more", kPanel, "main", refused(fetch + "|more"), std::nullopt},
  };
  for (const Case& c : cases) {
    Bench bench;
    bench.window = c.window;
    bench.judge(c.identifier, c.page_url);
    EXPECT_EQ(bench.replies, std::vector{c.reply}) << c.identifier << " from " << c.page_url;
    ASSERT_EQ(bench.handed.size(), c.handed ? 1u : 0u) << c.identifier;
    if (c.handed) {
      EXPECT_EQ(bench.handed[0].group, c.handed->group);
      EXPECT_EQ(bench.handed[0].command, c.handed->command);
      EXPECT_EQ(bench.handed[0].entries, c.handed->entries);
    }
    EXPECT_TRUE(bench.err.str().empty());
  }
}

TEST(Judge, SplitsGroupCommandsAtTheFirstBarAndIgnoresPiecesAfterASecond) {
  // Lets any window showing the panel's page in, so that the result depends on the splitting
  // alone.
  const PermissionEntry anyone{RemoteGrant{"*"}, {"*"}, {}, std::nullopt};
  struct Case {
    const char* identifier;
    const char* group;
    const char* command;
  };
  const Case cases[] = {
      {"plugin:window|title", "window", "title"},
      {"plugin:window|title|extra|more", "window", "title"},
      {"plugin:window", "window", ""},
      {"plugin:window|", "window", ""},
      {"plugin:|title", "", "title"},
      {"plugin:", "", ""},
  };
  for (const Case& c : cases) {
    PermissionTable table;
    // The table is keyed by the identifier as sent, extra pieces included:
    // "plugin:window|title|extra|more" is looked up in full and gives group "window" and command
    // "title".
    table.allowed[c.identifier] = {anyone};
    Bench bench(std::move(table));
    bench.groups = {c.group};
    bench.judge(c.identifier, kPanel);
    ASSERT_EQ(bench.handed.size(), 1u) << c.identifier;
    EXPECT_EQ(bench.handed[0].group, c.group) << c.identifier;
    EXPECT_EQ(bench.handed[0].command, c.command) << c.identifier;
  }
}

TEST(Judge, AppCommandsPassTheTableWhenItSaysSoAndAreNotFound) {
  PermissionTable table;
  // With this set, the shell's own pages no longer skip the table: "granted" passes it and then
  // finds no handler, while "not granted" is refused instead of not found.
  table.app_commands_checked = true;
  table.allowed["granted"] = {PermissionEntry{Local{}, {"main"}, {}, std::nullopt}};
  Bench bench(std::move(table));
  bench.judge("granted", kBuiltIn);
  bench.judge("not granted", kBuiltIn);
  EXPECT_EQ(bench.replies, (std::vector{not_found("granted"), refused("not granted")}));
  EXPECT_TRUE(bench.handed.empty());
}

TEST(Judge, AWrongInvokeKeyGetsNoReplyAndOneLineNamingNeitherKey) {
  for (const std::string key : {"0123456789abcdefghiJ", "0123456789abcdefghi", "", "zz9"}) {
    Bench bench;
    bench.judge("plugin:window|title", kBuiltIn, key);
    EXPECT_TRUE(bench.replies.empty()) << key;
    EXPECT_TRUE(bench.handed.empty()) << key;
    const std::string line = bench.err.str();
    EXPECT_FALSE(line.empty());
    // A first newline at the very end means that exactly one line was written.
    EXPECT_EQ(line.find('\n'), line.size() - 1) << line;
    EXPECT_EQ(line.find(kKey), std::string::npos) << line;
    // Searching for an empty text finds it at position 0 of any line, so the empty key would fail
    // this check whatever the line said.
    if (!key.empty()) {
      EXPECT_EQ(line.find(key), std::string::npos) << line;
    }
  }
}

// A page may send wrong keys as fast as it likes; the log takes ten lines a second of what pages
// cause, these among them, and the first line after a pause says how many it left out.
TEST(Judge, WrongKeysWriteABoundedNumberOfLinesASecond) {
  Bench bench;
  auto lines = [&] {
    const std::string text = bench.err.str();
    // Emptied so that the next count starts from nothing.
    bench.err.str("");
    return std::count(text.begin(), text.end(), '\n');
  };
  for (int i = 0; i < 1000; ++i)
    bench.judge("plugin:window|title", kBuiltIn, "wrong");
  EXPECT_EQ(lines(), static_cast<long>(kPageLinesPerSecond));
  bench.now += std::chrono::milliseconds(999);
  bench.judge("plugin:window|title", kBuiltIn, "wrong");
  EXPECT_EQ(lines(), 0);
  bench.now += std::chrono::milliseconds(1);
  bench.judge("plugin:window|title", kBuiltIn, "wrong");
  // Of the first 1000 wrong keys 10 were written and 990 held back; the one at 999 ms makes 991.
  // At 1000 ms the budget is open again, and the line that gets through reports them.
  EXPECT_EQ(bench.err.str(),
            "A command request carried a wrong invoke key; it was not answered. (991 more lines "
            "were held back before this one.)\n");
  EXPECT_TRUE(bench.replies.empty());
}

TEST(EqualInConstantTime, ComparesWholeTexts) {
  using namespace std::string_literals;
  struct Case {
    std::string a;
    std::string b;
    bool equal;
  };
  // The s suffix keeps the NUL in "key\0", which makes it four characters long and different from
  // "key"; a comparison that stopped at the NUL would call them equal. "key" and "ke" are tried
  // both ways round, so either side may be the shorter.
  const Case cases[] = {
      {"", "", true},       {"key", "key", true},     {"key", "kez", false}, {"key", "ke", false},
      {"ke", "key", false}, {"key\0"s, "key", false}, {"", "k", false},      {"Key", "key", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(equal_in_constant_time(c.a, c.b), c.equal) << c.a << " / " << c.b;
  }
}

}  // namespace
}  // namespace vantorel
