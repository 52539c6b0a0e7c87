// The URL opener group on the test desktop: what open_url and open_path admit and refuse, the
// texts of their failures, reveal_item_in_dir, the group's settings and its path patterns.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>

#include "commands/opener_group.hpp"
#include "commands/opener_scope.hpp"
#include "tests/unit/shell_fixture.hpp"

namespace vantorel::testing {
namespace {

using json = nlohmann::json;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
namespace fs = std::filesystem;

// The opener group of an application on the test desktop, called as the bridge calls it.
struct Opener {
  // Declared before app, which is constructed from both desktop and err. Members are destroyed in
  // reverse order, so the application is gone before either of them; moving app above them would
  // leave it using dead objects while it shuts down.
  TestDesktop desktop;
  std::ostringstream err;
  // Held by pointer because the application is built in the constructor's body, after the context
  // has received its permission table.
  std::unique_ptr<Application> app;
  CommandGroup group = opener_command_group();

  // Without arguments this is the product's own permission table and null settings, which read as
  // the defaults. Tests that need other rules pass a whole table, and it replaces the product's. A
  // failed set-up is reported with EXPECT, since the ASSERT macros return from their function and
  // cannot be used in a constructor.
  explicit Opener(PermissionTable table = app_permission_table(), const json& settings = nullptr) {
    AppContext context = test_context();
    context.permissions = std::move(table);
    app = std::make_unique<Application>(desktop, std::move(context), "key", err);
    // Set-up comes before any call, so that the group has read its settings by the time on_command
    // runs. A test that expects set-up to fail can't use this struct; it has to go through
    // read_settings or a ShellRun.
    const auto done = group.setup(*app, settings);
    EXPECT_TRUE(done) << done.error().message;
  }

  // Sends the command and waits for its reply: null for a success, the failure's text else. The
  // reply comes on the main thread, this one, by a job the worker posts to the loop.
  json call(const std::string& command, json args, std::vector<PermissionEntry> entries = {}) {
    // std::promise can't be copied, so the reply callback shares it through a pointer. That also
    // keeps the promise alive for as long as the callback exists, even after this function has
    // returned.
    auto promise = std::make_shared<std::promise<CommandOutcome>>();
    auto future = promise->get_future();
    CommandRequest request;
    // The request carries the full identifier, for example "plugin:opener|open_url", while the
    // CommandCall below carries the bare command name.
    request.identifier = "plugin:opener|" + command;
    request.body = std::move(args);
    const Webview sender{desktop::WebviewId{1}, "main", "main", desktop::WindowId{1}};
    // The entries are the permission entries that admitted the command. Their ids pick the command
    // scopes that are added to the global scope; with the default empty list only the global scope
    // counts.
    CommandCall call{
        command, sender, std::nullopt,
        Invocation{std::move(request),
                   [promise](CommandOutcome outcome) { promise->set_value(std::move(outcome)); },
                   std::move(entries)}};
    // True means that the group took the command, not that the command succeeded: refusals and bad
    // arguments also return true here and arrive through the reply.
    EXPECT_TRUE(group.on_command(*app, call));
    // This thread must run the posted jobs itself, so a plain wait on the future would block for
    // good. Each turn waits a millisecond for the worker and then runs what it has posted. There
    // is no time limit: a command that sends no reply hangs the test.
    while (future.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready)
      desktop.run_posted();
    const CommandOutcome outcome = future.get();
    // std::get throws when the outcome holds another kind of value, so call() suits only commands
    // that answer with JSON.
    const json value = std::get<json>(outcome.value);
    // Wrapping the failure in an object keeps a failure text apart from a success that returns a
    // string. The doubled braces make a one-member object, {"failure": ...}, and not an array.
    return outcome.ok ? value : json{{"failure", value}};
  }

  // Lists the opens first and the reveals after them, so the result says nothing about the order
  // between the two kinds. The prefix "open_with_" takes in both open_with_default and
  // open_with_application.
  std::vector<std::string> launches() const {
    auto all = desktop.calls_starting("open_with_");
    auto reveals = desktop.calls_starting("reveal");
    all.insert(all.end(), reveals.begin(), reveals.end());
    return all;
  }
};

// Builds the same shape that call() gives a failed command, so one EXPECT_EQ checks both that the
// command failed and its exact text.
json failure(const std::string& text) {
  return json{{"failure", text}};
}

// The table holds nothing but this one global scope under the group's name: no command scopes and
// none of the product's own rules.
PermissionTable table_with_global(Scope scope) {
  PermissionTable table;
  table.global_scopes["opener"] = std::move(scope);
  return table;
}

TEST(OpenerUrl, TheProductScopeAdmitsWebMailAndPhoneAddressesAsSent) {
  struct Case {
    std::string url;
    std::optional<std::string> with;
    json reply;  // null: opened with the default handler
  };
  // Port-free host, path, query and fragment in one address, to show that the launch receives all
  // of it and nothing is re-encoded.
  const std::string query = "https://panel.example/servers/7/logs?from=2024-01-01&level=warn#end";
  const std::vector<Case> cases = {
      {query, std::nullopt, nullptr},
      {"http://127.0.0.1:8080/a/b", std::nullopt, nullptr},
      {"mailto:ops@example.com?subject=Hi", std::nullopt, nullptr},
      {"tel:+4930123456", std::nullopt, nullptr},
      {"https://", std::nullopt, nullptr},
      {"ftp://files.example/pub/a.iso", std::nullopt,
       failure("Not allowed to open url ftp://files.example/pub/a.iso")},
      {"HTTPS://panel.example/", std::nullopt,
       failure("Not allowed to open url HTTPS://panel.example/")},
      {"Https://panel.example/", std::nullopt,
       failure("Not allowed to open url Https://panel.example/")},
      {"http:/panel.example/", std::nullopt,
       failure("Not allowed to open url http:/panel.example/")},
      {" https://panel.example/", std::nullopt,
       failure("Not allowed to open url  https://panel.example/")},
      {"javascript:alert(1)", std::nullopt, failure("Not allowed to open url javascript:alert(1)")},
      {"https://panel.example/", "firefox",
       failure("Not allowed to open url https://panel.example/ with firefox")},
      // The entries' application rule sees the argument before "inAppBrowser" is dropped.
      {"https://panel.example/", "inAppBrowser",
       failure("Not allowed to open url https://panel.example/ with inAppBrowser")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    // A new Opener for each case gives it an empty call record, so the launches checked below
    // belong to this case alone.
    Opener opener;
    json args = {{"url", c.url}};
    if (c.with)
      args["with"] = *c.with;
    EXPECT_EQ(opener.call("open_url", args), c.reply);
    // A null reply stands for success and must come with exactly one launch; any other expected
    // reply must leave the desktop untouched.
    if (c.reply.is_null()) {
      EXPECT_THAT(opener.launches(), ElementsAre("open_with_default " + c.url));
    } else {
      EXPECT_THAT(opener.launches(), IsEmpty());
    }
  }
}

TEST(OpenerUrl, DenyComesFirstAndApplicationRulesDecideTheWith) {
  // The first list allows and the second denies. The entry without an application rule speaks only
  // for calls without `with`; true accepts any application, a string accepts that one name, and
  // false accepts none.
  const Scope scope{
      {json{{"url", "https://*"}}, json{{"url", "https://apps.example/*"}, {"app", true}},
       json{{"url", "https://browser.example/*"}, {"app", "inAppBrowser"}},
       json{{"url", "https://mail.example/*"}, {"app", "thunderbird"}},
       json{{"url", "https://never.example/*"}, {"app", false}}},
      {json{{"url", "https://*.evil.example/*"}}, json{{"url", "https://apps.example/secret*"}}}};
  struct Case {
    std::string url;
    std::optional<std::string> with;
    json reply;
    // The exact record of the desktop. For "inAppBrowser" it is a plain open_with_default: the
    // word satisfies the entry's rule, but no application of that name is started.
    std::vector<std::string> launches;
  };
  const std::vector<Case> cases = {
      {"https://www.evil.example/x",
       std::nullopt,
       failure("Not allowed to open url https://www.evil.example/x"),
       {}},
      // The deny entry carries no application rule, so it refuses only without `with`...
      {"https://apps.example/secret/1",
       std::nullopt,
       failure("Not allowed to open url https://apps.example/secret/1"),
       {}},
      // ... and with one, the allow entry with `app: true` admits it.
      {"https://apps.example/secret/1",
       "gedit",
       nullptr,
       {"open_with_application https://apps.example/secret/1 with gedit"}},
      {"https://apps.example/a",
       "gedit",
       nullptr,
       {"open_with_application https://apps.example/a with gedit"}},
      {"https://browser.example/a",
       "inAppBrowser",
       nullptr,
       {"open_with_default https://browser.example/a"}},
      {"https://mail.example/a",
       "thunderbird",
       nullptr,
       {"open_with_application https://mail.example/a with thunderbird"}},
      {"https://mail.example/a",
       "evolution",
       failure("Not allowed to open url https://mail.example/a with evolution"),
       {}},
      {"https://never.example/a",
       std::nullopt,
       nullptr,
       {"open_with_default https://never.example/a"}},
      {"https://never.example/a",
       "gedit",
       failure("Not allowed to open url https://never.example/a with gedit"),
       {}},
  };
  for (const auto& c : cases) {
    // The address alone doesn't identify a case, as several rows differ only in `with`; "-" marks
    // a call without it.
    SCOPED_TRACE(c.url + " with " + c.with.value_or("-"));
    Opener opener(table_with_global(scope));
    json args = {{"url", c.url}};
    if (c.with)
      args["with"] = *c.with;
    EXPECT_EQ(opener.call("open_url", args), c.reply);
    EXPECT_EQ(opener.launches(), c.launches);
  }
}

// The global scope allows only https. The command scope adds ftp to what is allowed and one https
// host to what is denied, so both of its lists are seen to be merged with the global ones.
TEST(OpenerUrl, TheAdmittingEntriesBringTheirCommandScopes) {
  PermissionTable table = table_with_global({{json{{"url", "https://*"}}}, {}});
  // The key 7 is the link to the permission entry below, whose last field is also 7. With
  // different numbers the command scope would not be found and ftp would stay refused.
  table.command_scopes[7] = Scope{{json{{"url", "ftp://*"}}}, {json{{"url", "https://bad/*"}}}};
  const std::vector<PermissionEntry> entries = {PermissionEntry{Local{}, {"main"}, {"*"}, 7}};
  Opener opener(table);
  EXPECT_EQ(opener.call("open_url", {{"url", "ftp://a/b"}}, entries), nullptr);
  EXPECT_EQ(opener.call("open_url", {{"url", "https://bad/x"}}, entries),
            failure("Not allowed to open url https://bad/x"));
  // Without those entries only the global scope applies.
  EXPECT_EQ(opener.call("open_url", {{"url", "ftp://a/b"}}),
            failure("Not allowed to open url ftp://a/b"));
  // Three calls were made and two of them refused, so one launch is left.
  EXPECT_THAT(opener.launches(), ElementsAre("open_with_default ftp://a/b"));
}

// The address lies within the product scope, so the failure can only come from the launch itself.
// Its text is passed on without any prefix.
TEST(OpenerUrl, AFailedLaunchIsTheReply) {
  Opener opener;
  opener.desktop.fail_open = "No such file or directory";
  EXPECT_EQ(opener.call("open_url", {{"url", "https://a/"}}), failure("No such file or directory"));
}

TEST(OpenerUrl, ABadScopeValueFailsTheCommand) {
  // The Opener is constructed without complaint, as the scope's entries are not checked during
  // set-up. The number in `app` comes to light only when a command needs the scope.
  Opener opener(table_with_global({{json{{"url", "https://*"}, {"app", 3}}}, {}}));
  EXPECT_EQ(
      opener.call("open_url", {{"url", "https://a/"}}),
      failure("the `app` of an opener scope entry must be a boolean or a string, not number"));
  EXPECT_THAT(opener.launches(), IsEmpty());
}

// Arguments are checked before anything is opened. A body that is null counts as an empty object,
// so its keys are missing, whereas a key that is present with the value null has the wrong type.
TEST(OpenerArguments, MissingAndMistypedArgumentsGetTheirTexts) {
  struct Case {
    std::string command;
    json args;
    std::string text;
  };
  // The texts in brackets are those of nlohmann::json, passed on word for word. For lists the type
  // of each element counts too: the array is accepted and the number inside it is reported.
  const std::vector<Case> cases = {
      {"open_url", json::object(),
       "invalid args `url` for command `open_url`: command open_url missing required key url"},
      {"open_url", nullptr,
       "invalid args `url` for command `open_url`: command open_url missing required key url"},
      {"open_url",
       {{"url", 5}},
       "invalid args `url` for command `open_url`: [json.exception.type_error.302] type must be "
       "string, but is number"},
      {"open_url",
       {{"url", nullptr}},
       "invalid args `url` for command `open_url`: [json.exception.type_error.302] type must be "
       "string, but is null"},
      {"open_url",
       {{"url", "https://a/"}, {"with", true}},
       "invalid args `with` for command `open_url`: [json.exception.type_error.302] type must be "
       "string, but is boolean"},
      {"open_path",
       {{"with", "gedit"}},
       "invalid args `path` for command `open_path`: command open_path missing required key path"},
      {"reveal_item_in_dir", json::object(),
       "invalid args `paths` for command `reveal_item_in_dir`: command reveal_item_in_dir missing "
       "required key paths"},
      {"reveal_item_in_dir",
       {{"paths", "/tmp"}},
       "invalid args `paths` for command `reveal_item_in_dir`: [json.exception.type_error.302] "
       "type must be array, but is string"},
      {"reveal_item_in_dir",
       {{"paths", {"/tmp", 1}}},
       "invalid args `paths` for command `reveal_item_in_dir`: [json.exception.type_error.302] "
       "type must be string, but is number"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command + " " + c.args.dump());
    Opener opener;
    EXPECT_EQ(opener.call(c.command, c.args), failure(c.text));
    EXPECT_THAT(opener.launches(), IsEmpty());
  }
}

// `with` is optional, so null means the same as leaving it out. The required arguments differ: a
// null `url` is a type error.
TEST(OpenerArguments, ANullWithIsNoWith) {
  Opener opener;
  EXPECT_EQ(opener.call("open_url", {{"url", "tel:1"}, {"with", nullptr}}), nullptr);
  EXPECT_THAT(opener.launches(), ElementsAre("open_with_default tel:1"));
}

// For a command it doesn't know, the group returns false and leaves the reply alone, so the caller
// may still offer the call to something else. Replying here as well would answer one request
// twice.
TEST(OpenerGroup, OtherCommandsAreNotItsOwn) {
  Opener opener;
  bool replied = false;
  const Webview sender{desktop::WebviewId{1}, "main", "main", desktop::WindowId{1}};
  // The request is left empty, so the decision has to rest on the command name "open" in the call.
  CommandCall call{"open", sender, std::nullopt,
                   Invocation{CommandRequest{}, [&](CommandOutcome) { replied = true; }, {}}};
  EXPECT_FALSE(opener.group.on_command(*opener.app, call));
  EXPECT_FALSE(replied);
}

// A small tree in a temporary folder of its own:
//   allowed/report.txt  allowed/.secret  allowed/sub/deep.txt  allowed/escape -> other/x.txt
//   other/x.txt  alias -> allowed
class TempTree {
 public:
  // Throws when the folder can't be made. The destructor doesn't run for an object whose
  // constructor threw, and at that point there is nothing to remove yet.
  TempTree() {
    const fs::path base = fs::temp_directory_path() / "vantorel-opener-XXXXXX";
    std::string pattern = base.string();
    // mkdtemp writes the final name over the six X characters in place, so it needs a writable
    // buffer and not the path object.
    if (mkdtemp(pattern.data()) == nullptr)
      throw std::runtime_error("mkdtemp failed");
    // The system's temporary folder may itself be reached through a link. Patterns are compared
    // with resolved paths, and the expected texts are built from root_, so it has to be canonical
    // from the start.
    root_ = fs::canonical(pattern);
    // The folders come first because an ofstream doesn't create missing parents; it would fail
    // without a word and leave the file out.
    fs::create_directories(root_ / "allowed/sub");
    fs::create_directories(root_ / "other");
    for (const char* file : {"allowed/report.txt", "allowed/.secret", "allowed/sub/deep.txt",
                             "other/x.txt", "other/y.txt"})
      std::ofstream(root_ / file) << "x";
    // One link leads from inside the allowed folder to a file outside it, the other is a second
    // name for the allowed folder. Together they show whether a path is judged by its spelling or
    // by its target.
    fs::create_symlink(root_ / "other/x.txt", root_ / "allowed/escape");
    fs::create_directory_symlink(root_ / "allowed", root_ / "alias");
  }
  // The overload with an error code doesn't throw, as a destructor must not. remove_all deletes
  // links themselves and doesn't follow them.
  ~TempTree() {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }
  // Each object owns its folder on disk. A copy would remove the same tree when it is destroyed,
  // while the other is still in use.
  TempTree(const TempTree&) = delete;
  TempTree& operator=(const TempTree&) = delete;

  // Joins without resolving anything: links and ".." stay in the text, which the cases below
  // depend on.
  std::string operator/(const std::string& relative) const { return (root_ / relative).string(); }

 private:
  fs::path root_;
};

TEST(OpenerPath, PatternsMatchTheResolvedPath) {
  TempTree tree;
  struct Case {
    std::string pattern;  // relative to the tree
    bool literal_dot;
    std::string path;  // relative to the tree
    bool admitted;
  };
  // A single star stops at a slash and two stars cross it. With the literal-dot rule a leading dot
  // must be written out in the pattern. The file need not exist: missing.txt is admitted by its
  // folder and name.
  const std::vector<Case> cases = {
      {"allowed/*", true, "allowed/report.txt", true},
      {"allowed/*", true, "allowed/.secret", false},
      {"allowed/*", false, "allowed/.secret", true},
      {"allowed/.*", true, "allowed/.secret", true},
      {"allowed/*", true, "allowed/sub/deep.txt", false},
      {"allowed/**", true, "allowed/sub/deep.txt", true},
      {"allowed/*", true, "allowed/missing.txt", true},
      // A link is judged by its target, and ".." by where it leads.
      {"allowed/*", true, "allowed/escape", false},
      {"other/x.txt", true, "allowed/escape", true},
      {"allowed/*", true, "allowed/../other/y.txt", false},
      {"allowed/*", true, "other/../allowed/report.txt", true},
      {"allowed/*", true, "alias/report.txt", true},
      // A pattern through a linked folder also stands for the folder's canonical form.
      {"alias/*", true, "allowed/report.txt", true},
      {"alias/*", true, "other/y.txt", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pattern + " " + c.path + (c.literal_dot ? "" : " (dots free)"));
    // The table and the setting are both per case, and so is the application; the setting takes
    // effect only at set-up.
    Opener opener(table_with_global({{json{{"path", tree / c.pattern}}}, {}}),
                  json{{"requireLiteralLeadingDot", c.literal_dot}});
    const std::string path = tree / c.path;
    const json reply = opener.call("open_path", {{"path", path}});
    if (c.admitted) {
      EXPECT_EQ(reply, nullptr);
      // The launch gets the path exactly as the request gave it.
      EXPECT_THAT(opener.launches(), ElementsAre("open_with_default " + path));
    } else {
      EXPECT_EQ(reply, failure("Not allowed to open path " + path));
      EXPECT_THAT(opener.launches(), IsEmpty());
    }
  }
}

// Unlike the URL rules above, a path's deny entry without an application rule also refuses calls
// that name one: report.txt stays refused with gedit, although the allow list would accept gedit.
TEST(OpenerPath, DenyAndApplicationRules) {
  TempTree tree;
  const Scope scope{{json{{"path", tree / "allowed/*"}},
                     json{{"path", "/nowhere/*"}, {"app", "gedit"}}, json{{"url", "https://*"}}},
                    {json{{"path", tree / "allowed/report.txt"}}}};
  Opener opener(table_with_global(scope));
  const std::string report = tree / "allowed/report.txt";
  EXPECT_EQ(opener.call("open_path", {{"path", report}}),
            failure("Not allowed to open path " + report));
  EXPECT_EQ(opener.call("open_path", {{"path", report}, {"with", "gedit"}}),
            failure("Not allowed to open path " + report + " with gedit"));
  // Any path entry of the allow list may accept the application, not only the matching one.
  const std::string missing = tree / "allowed/new.txt";
  EXPECT_EQ(opener.call("open_path", {{"path", missing}, {"with", "gedit"}}), nullptr);
  EXPECT_EQ(opener.call("open_path", {{"path", missing}, {"with", "vim"}}),
            failure("Not allowed to open path " + missing + " with vim"));
  // URL entries say nothing about paths.
  EXPECT_EQ(opener.call("open_path", {{"path", "https://a/"}}),
            failure("Not allowed to open path https://a/"));
  // Of the five calls only the one with gedit on new.txt reaches the desktop.
  EXPECT_THAT(opener.launches(), ElementsAre("open_with_application " + missing + " with gedit"));
}

// The file exists and is readable here, so the refusal comes from the scope and not from a failed
// lookup.
TEST(OpenerPath, TheProductScopeOpensNoPath) {
  TempTree tree;
  Opener opener;
  const std::string report = tree / "allowed/report.txt";
  EXPECT_EQ(opener.call("open_path", {{"path", report}}),
            failure("Not allowed to open path " + report));
}

// Both paths of the first call are resolved, alias/report.txt to allowed/report.txt and
// allowed/escape to other/x.txt, and go to the desktop in a single request. An empty list still
// makes a request, one without URLs. A single missing path fails the whole call before the desktop
// is asked, so no third record appears.
TEST(OpenerReveal, CanonicalFileUrlsInOneCall) {
  TempTree tree;
  Opener opener;
  // The path is absolute, so two slashes here give the usual three. The text is compared
  // unescaped, which holds as long as the temporary folder's name has nothing to escape.
  const std::string file = "file://" + (tree / "allowed/report.txt");
  EXPECT_EQ(opener.call("reveal_item_in_dir",
                        {{"paths", {tree / "alias/report.txt", tree / "allowed/escape"}}}),
            nullptr);
  EXPECT_EQ(opener.call("reveal_item_in_dir", {{"paths", json::array()}}), nullptr);
  EXPECT_EQ(opener.call("reveal_item_in_dir",
                        {{"paths", {tree / "allowed/report.txt", tree / "allowed/gone.txt"}}}),
            failure("No such file or directory"));
  EXPECT_THAT(opener.launches(),
              ElementsAre("reveal " + file + " file://" + (tree / "other/x.txt"), "reveal"));
}

TEST(OpenerReveal, TheFileManagersFailureIsTheReply) {
  TempTree tree;
  Opener opener;
  opener.desktop.fail_reveal = "The name org.freedesktop.FileManager1 was not provided";
  EXPECT_EQ(opener.call("reveal_item_in_dir", {{"paths", {tree / "other"}}}),
            failure("The name org.freedesktop.FileManager1 was not provided"));
}

TEST(OpenerReveal, FileUrlsEscapeWhatAPathMayHold) {
  // Escaping works on the UTF-8 bytes: ü is the two bytes C3 BC and becomes %C3%BC. A raw # or ?
  // would end the path part of the URL, and a raw % would be read as the start of an escape.
  EXPECT_EQ(file_url("/tmp/a b/Grüße#1?%.txt"), "file:///tmp/a%20b/Gr%C3%BC%C3%9Fe%231%3F%25.txt");
  EXPECT_EQ(file_url("/srv/~user/a-b_c.d/x+y=z@w:v"), "file:///srv/~user/a-b_c.d/x+y=z@w:v");
}

// Null and a missing key both give the default, true. Nothing is converted: the string "false" and
// the number 0 are errors, and so is a settings value that isn't an object.
TEST(OpenerSettings, ReadingTheSettings) {
  struct Case {
    json value;
    std::optional<bool> literal_dot;  // none: the set-up fails
  };
  const std::vector<Case> cases = {
      {nullptr, true},
      {json::object(), true},
      {{{"requireLiteralLeadingDot", nullptr}}, true},
      {{{"requireLiteralLeadingDot", false}}, false},
      {{{"requireLiteralLeadingDot", true}}, true},
      {{{"requireLiteralLeadingDot", "false"}}, std::nullopt},
      {{{"requireLiteralLeadingDot", 0}}, std::nullopt},
      {json::array(), std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value.dump());
    const auto settings = opener::read_settings(c.value);
    // An ASSERT, because the lines below read either the settings or the error, and only one of
    // them is there.
    ASSERT_EQ(settings.ok(), c.literal_dot.has_value());
    if (c.literal_dot) {
      EXPECT_EQ(settings->require_literal_leading_dot, *c.literal_dot);
    } else {
      // The last digit of the library's error number is left open, since a wrong container and a
      // wrong member type need not raise the same one.
      EXPECT_THAT(settings.error().message, HasSubstr("[json.exception.type_error.30"));
    }
  }
}

TEST(OpenerSettings, AWrongTypeStopsStartUp) {
  ShellRun shell;
  auto config = shell.config();
  // The context is built inside run(), so the wrong setting has to be planted through this
  // callback.
  config.build_context = [] {
    auto context = test_context();
    context.settings.plugins["opener"] = json{{"requireLiteralLeadingDot", "yes"}};
    return Result<AppContext>(std::move(context));
  };
  config.groups.push_back(opener_command_group());
  // The failed set-up ends the run with a return value instead of an exception, and err names the
  // plugin together with the library's text.
  EXPECT_EQ(shell.run(std::move(config)), 101);
  EXPECT_EQ(shell.err.str(),
            "error while running Vantorel Panel: failed to initialize plugin `opener`: "
            "[json.exception.type_error.302] type must be boolean, but is string\n");
}

TEST(OpenerScope, BaseDirectoryVariables) {
  // In order: home, data, config, cache and state, as the results below show. Only config holds a
  // usable XDG value; the unset ones and the relative cache fall back to folders below home.
  const UserEnvironment environment{"/home/ada", std::nullopt, "/xdg/config", "relative/cache",
                                    std::nullopt};
  const auto bases = opener::base_directories("com.vantorel.panel", environment);
  struct Case {
    std::string path;
    std::string resolved;
  };
  const std::vector<Case> cases = {
      {"$HOME/Downloads/*", "/home/ada/Downloads/*"},
      {"$HOME", "/home/ada"},
      {"$DATA/x", "/home/ada/.local/share/x"},
      {"$CONFIG/x", "/xdg/config/x"},
      {"$CACHE/x", "/home/ada/.cache/x"},  // a relative XDG variable is ignored
      {"$APPDATA/*", "/home/ada/.local/share/com.vantorel.panel/*"},
      {"$APPCONFIG/*", "/xdg/config/com.vantorel.panel/*"},
      {"$APPCACHE/*", "/home/ada/.cache/com.vantorel.panel/*"},
      {"$APPLOG/*", "/home/ada/.local/state/com.vantorel.panel/logs/*"},
      {"/plain/$HOME/*", "/plain/$HOME/*"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const auto entry = opener::read_scope_entry({{"path", c.path}}, bases);
    ASSERT_TRUE(entry) << entry.error().message;
    EXPECT_EQ(std::get<opener::PathEntry>(*entry).pattern, c.resolved);
  }
  // An unknown name makes reading the entry fail, unlike a known variable without a value, which
  // gives an entry with no pattern.
  const auto unknown = opener::read_scope_entry({{"path", "$NOPE/x"}}, bases);
  ASSERT_FALSE(unknown);
  EXPECT_EQ(unknown.error().message, "unknown base-directory variable $NOPE in the path $NOPE/x");

  // Without a home folder, what needs it matches nothing.
  const auto homeless = opener::base_directories("id", UserEnvironment{});
  const auto entry = opener::read_scope_entry({{"path", "$HOME/*"}}, homeless);
  ASSERT_TRUE(entry);
  EXPECT_EQ(std::get<opener::PathEntry>(*entry).pattern, std::nullopt);
}

// The matcher gets two plain texts, so its rules show here without links or files playing a part.
TEST(OpenerScope, PathGlobs) {
  struct Case {
    std::string pattern;
    std::string path;
    bool literal_dot;
    bool matches;
  };
  const std::vector<Case> cases = {
      {"/a/*", "/a/b", true, true},      {"/a/*", "/a/b/c", true, false},
      {"/a/**", "/a/b/c", true, true},   {"/a/**/c", "/a/c", true, true},
      {"/a/**", "/a/.b/c", true, false}, {"/a/**", "/a/.b/c", false, true},
      {"/a/?", "/a/.", true, false},     {"/a/?", "/a/x", true, true},
      {"/a/?b", "/a//b", false, false},  {"/a/[bc]", "/a/c", true, true},
      {"/a/[!bc]", "/a/c", true, false}, {"/a/[.]x", "/a/.x", true, false},
      {"/a/x*", "/a/x.y", true, true},   {"/A/*", "/a/b", true, false},
      {"/a/[b", "/a/[b", true, true},    {"/a/*", "/a/", true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pattern + " " + c.path);
    EXPECT_EQ(opener::path_glob_match(c.pattern, c.path, c.literal_dot), c.matches);
  }
}

}  // namespace
}  // namespace vantorel::testing
