// The permission table of this application, label globs, origin classing and resolution.
#include "bridge/permission_table.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "bridge/label_glob.hpp"

namespace vantorel {
namespace {

using nlohmann::json;

// Members in order: the origin the entry is for, globs for window labels, globs for webview
// labels, and an optional id that leads to a command scope. With no webview globs and no id, this
// entry matches by window label alone.
const PermissionEntry kMainWindowEntry{Local{}, {"main"}, {}, std::nullopt};

TEST(AppPermissionTable, GrantsEachDefaultCommandToWindowMainForLocalPagesOnly) {
  const PermissionTable table = app_permission_table();
  // The counts add up to 94, the table size checked below, so a command added to or dropped from a
  // group has to change both.
  const std::map<std::string, int> expected_counts = {
      {"app", 8},  {"event", 4},     {"image", 5}, {"menu", 22},   {"opener", 2},
      {"path", 8}, {"resources", 1}, {"tray", 12}, {"webview", 4}, {"window", 28},
  };
  std::map<std::string, int> counts;
  for (const auto& [identifier, entries] : table.allowed) {
    // A wrong prefix must stop the test, since the group name is cut out below at the fixed offset
    // 7, the length of "plugin:".
    ASSERT_TRUE(identifier.starts_with("plugin:")) << identifier;
    const auto bar = identifier.find('|');
    ASSERT_NE(bar, std::string::npos) << identifier;
    EXPECT_EQ(identifier.find('|', bar + 1), std::string::npos) << identifier;
    // In "plugin:tray|new" the bar stands at 11, so substr(7, 4) yields "tray". A group met for
    // the first time starts from zero, because operator[] inserts a missing key with the value 0.
    ++counts[identifier.substr(7, bar - 7)];
    EXPECT_EQ(entries, std::vector{kMainWindowEntry}) << identifier;
  }
  EXPECT_EQ(table.allowed.size(), 94u);
  EXPECT_EQ(counts, expected_counts);

  for (const char* identifier :
       {"plugin:app|vantorel_version", "plugin:app|version", "plugin:opener|open_url",
        "plugin:opener|reveal_item_in_dir", "plugin:window|internal_toggle_maximize",
        "plugin:menu|set_as_windows_menu_for_nsapp", "plugin:tray|new", "plugin:resources|close"}) {
    EXPECT_TRUE(table.allowed.contains(identifier)) << identifier;
  }
  // These are refused by having no entry at all, as the denied map is checked to be empty below.
  for (const char* identifier :
       {"plugin:opener|open_path", "plugin:webview|print", "plugin:window|start_dragging",
        "plugin:webview|set_webview_zoom"}) {
    EXPECT_FALSE(table.allowed.contains(identifier)) << identifier;
  }

  EXPECT_TRUE(table.denied.empty());
  EXPECT_TRUE(table.command_scopes.empty());
  EXPECT_FALSE(table.app_commands_checked);
  ASSERT_EQ(table.global_scopes.size(), 1u);
  const Scope& opener = table.global_scopes.at("opener");
  // Each item is a JSON object with the single member url. Vectors compare in order, so reordering
  // the schemes fails here too.
  EXPECT_EQ(opener.allow, (std::vector<json>{{{"url", "mailto:*"}},
                                             {{"url", "tel:*"}},
                                             {{"url", "http://*"}},
                                             {{"url", "https://*"}}}));
  EXPECT_TRUE(opener.deny.empty());
}

TEST(GlobMatch, MatchesWholeLabelsCaseSensitively) {
  struct Case {
    const char* pattern;
    const char* label;
    bool matches;
  };
  // The star may have to give back characters: for "*[0-9]" and "window12" it must take "window1"
  // so that the class can take the final 2, since nothing of the label may be left over. In a
  // class, a ] directly after [ or [! is a member and not the end, and a - before the closing
  // bracket stands for itself.
  const Case cases[] = {
      {"main", "main", true},
      {"main", "Main", false},
      {"main", "main2", false},
      {"main", "mai", false},
      {"main", "", false},
      {"", "", true},
      {"*", "", true},
      {"*", "anything at all", true},
      {"main*", "main-2", true},
      {"*-view", "left-view", true},
      {"*-view", "left-view2", false},
      {"a*b*c", "aXbYbZc", true},
      {"a*b*c", "aXbYbZ", false},
      {"?", "x", true},
      {"?", "", false},
      {"?", "xy", false},
      {"win?", "win1", true},
      {"[abc]", "b", true},
      {"[abc]", "d", false},
      {"[a-c]x", "cx", true},
      {"[a-c]x", "Cx", false},
      {"[!a-c]", "d", true},
      {"[!a-c]", "a", false},
      {"[^0-9]", "5", false},
      {"[]]", "]", true},
      {"[!]]", "]", false},
      {"[a-]", "-", true},
      {"[ab", "[ab", true},  // never closed: ordinary characters
      {"[ab", "a", false},
      {"*[0-9]", "window12", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(glob_match(c.pattern, c.label), c.matches)
        << "pattern \"" << c.pattern << "\", label \"" << c.label << "\"";
  }
}

TEST(ClassOrigin, LocalForTheShellsOwnPagesRemoteForEverythingElse) {
  const OriginRules app_rules{"vantorel://localhost", {}};
  // The second member lists custom schemes. The path of the base, /app/, plays no part: /other on
  // the same scheme, host and port is local as well.
  const OriginRules web_base{"http://127.0.0.1:8080/app/", {"custom"}};
  struct Case {
    const char* url;
    const OriginRules& rules;
    bool local;
  };
  const Case cases[] = {
      {"vantorel://localhost", app_rules, true},
      {"vantorel://localhost/any/path?q=1#x", app_rules, true},
      {"VANTOREL://LOCALHOST/", app_rules, true},
      {"vantorel://localhost:1234/", app_rules, true},  // scheme and domain decide
      {"vantorel://elsewhere/", app_rules, false},
      {"https://panel.vantorel.com/login", app_rules, false},
      {"http://localhost/", app_rules, false},
      {"ipc://localhost/", app_rules, false},
      {"null", app_rules, false},
      // The base URL's scheme, host and port.
      {"http://127.0.0.1:8080/other", web_base, true},
      {"http://127.0.0.1:8081/", web_base, false},
      {"https://127.0.0.1:8080/", web_base, false},
      {"http://localhost:8080/", web_base, false},
      // Custom schemes registered for all web views.
      {"custom://anything/", web_base, true},
      {"custom://anything/", app_rules, false},
  };
  for (const Case& c : cases) {
    const OriginClass origin = class_origin(c.url, c.rules);
    if (c.local) {
      EXPECT_EQ(origin, OriginClass{Local{}}) << c.url;
    } else {
      // A remote origin keeps the page URL exactly as given; even the text "null" is carried as it
      // stands.
      EXPECT_EQ(origin, OriginClass{Remote{c.url}}) << c.url;
    }
  }
  // A default port is the same port as the one it stands for.
  EXPECT_EQ(class_origin("https://panel.example:443/x", {"https://panel.example/", {}}),
            OriginClass{Local{}});
}

TEST(Resolve, AppTableAdmitsOnlyLocalPagesInWindowMain) {
  const PermissionTable table = app_permission_table();
  const OriginClass local = Local{};
  const OriginClass panel = Remote{"https://panel.vantorel.com/login"};
  struct Case {
    const char* identifier;
    const char* window;
    const OriginClass& origin;
    bool admitted;
  };
  const Case cases[] = {
      {"plugin:window|title", "main", local, true},
      {"plugin:window|title", "main", panel, false},  // the entry is for local content
      {"plugin:opener|open_url", "main", panel, false},
      {"plugin:opener|open_path", "main", local, false},  // not in the table
      {"plugin:tray|new", "main", local, true},           // no tray group, but granted
      {"plugin:window|no_such_command", "main", local, false},
      {"plugin:window|title", "Main", local, false},
      {"plugin:window|title", "main2", local, false},
      {"plugin:window|title", "", local, false},
      {"open_url", "main", local, false},
  };
  for (const Case& c : cases) {
    // The webview label is "main" in each call, yet the rows with window "Main", "main2" or "" are
    // refused: an entry without webview globs is not matched by a webview label.
    const auto entries = resolve(table, c.identifier, c.window, "main", c.origin);
    ASSERT_EQ(entries.has_value(), c.admitted) << c.identifier << " in " << c.window;
    if (entries) {
      EXPECT_EQ(*entries, std::vector{kMainWindowEntry});
    }
  }
}

TEST(Resolve, DeniedFirstThenEitherLabelThenOrigin) {
  const PermissionEntry by_webview{Local{}, {}, {"side-*"}, 7};
  const PermissionEntry by_window{Local{}, {"main"}, {}, std::nullopt};
  // Its window glob takes every label, so only the origin decides whether this entry counts.
  const PermissionEntry for_panel{RemoteGrant{"https://panel.example/*"}, {"*"}, {}, std::nullopt};
  PermissionTable table;
  table.allowed["cmd"] = {by_webview, by_window, for_panel};
  table.allowed["denied locally"] = {by_window, for_panel};
  // A denial without label globs still refuses the local page, whatever `allowed` grants. Being
  // for local origins, it leaves the panel's grant alone.
  table.denied["denied locally"] = {PermissionEntry{Local{}, {}, {}, std::nullopt}};
  // An identifier with an empty list gives nullopt, just as a missing one does, and not an empty
  // vector.
  table.allowed["empty"] = {};

  const OriginClass local = Local{};
  const OriginClass panel = Remote{"https://panel.example/login"};
  const OriginClass other = Remote{"https://other.example/"};
  struct Case {
    const char* identifier;
    const char* window;
    const char* webview;
    const OriginClass& origin;
    std::optional<std::vector<PermissionEntry>> expected;
  };
  // In the first row side-1 matches by_webview and main matches by_window, while for_panel passes
  // by its window glob but falls out by origin. What remains keeps the order of the table. One
  // matching label is enough, so window other with webview side-1 still gets by_webview.
  const Case cases[] = {
      {"cmd", "main", "side-1", local, std::vector{by_webview, by_window}},
      {"cmd", "other", "side-1", local, std::vector{by_webview}},
      {"cmd", "main", "plain", local, std::vector{by_window}},
      {"cmd", "other", "plain", local, std::nullopt},
      {"cmd", "any", "plain", panel, std::vector{for_panel}},
      {"cmd", "any", "plain", other, std::nullopt},
      {"denied locally", "main", "plain", local, std::nullopt},
      {"denied locally", "main", "plain", panel, std::vector{for_panel}},
      {"empty", "main", "plain", local, std::nullopt},
      {"missing", "main", "plain", local, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(resolve(table, c.identifier, c.window, c.webview, c.origin), c.expected)
        << c.identifier << " / " << c.window << " / " << c.webview;
  }
}

TEST(Permissions, ReadsTheWindowLabelPerResolutionAndLendsScopes) {
  PermissionTable table;
  // The last members, 1 and 2, are the keys of the command scopes set below. Window main matches
  // both entries, window other only the second.
  table.allowed["cmd"] = {PermissionEntry{Local{}, {"main"}, {}, 1},
                          PermissionEntry{Local{}, {"*"}, {}, 2}};
  table.command_scopes[1] = Scope{{json("a")}, {json("x")}};
  table.command_scopes[2] = Scope{{json("b")}, {}};
  table.global_scopes["opener"] = Scope{{json{{"url", "https://*"}}}, {}};
  const Permissions permissions(std::move(table));

  const auto both = permissions.resolve("cmd", "main", "view", Local{});
  ASSERT_TRUE(both.has_value());
  EXPECT_EQ(both->size(), 2u);
  const auto one = permissions.resolve("cmd", "other", "view", Local{});
  ASSERT_TRUE(one.has_value());
  EXPECT_EQ(one->size(), 1u);

  // Scopes are joined in entry order, allow with allow and deny with deny: entry 1 brings a and x,
  // entry 2 brings b.
  EXPECT_EQ(permissions.command_scopes(*both), (Scope{{json("a"), json("b")}, {json("x")}}));
  EXPECT_EQ(permissions.command_scopes(*one), (Scope{{json("b")}, {}}));
  EXPECT_EQ(permissions.global_scope("opener").allow.size(), 1u);
  // A key without a scope reads as an empty scope instead of failing.
  EXPECT_EQ(permissions.global_scope("window"), Scope{});
  EXPECT_FALSE(permissions.app_commands_checked());
}

}  // namespace
}  // namespace vantorel
