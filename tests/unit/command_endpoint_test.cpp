// The shell's end of the command bridge on the test desktop: the ipc scheme's answers, the
// post's, which document hears them, the event group and the close-request hold.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>

#include "bridge/page_scripts.hpp"
#include "bridge/vocabulary.hpp"
#include "commands/builtin_groups.hpp"
#include "content/schemes.hpp"
#include "desktop/scheme_responder.hpp"
#include "shell/channels.hpp"
#include "shell/event_listeners.hpp"
#include "tests/unit/log_capture.hpp"
#include "tests/unit/shell_fixture.hpp"

namespace vantorel::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

constexpr const char* kLocalPage = "vantorel://localhost/index.html";
constexpr const char* kRemotePage = "http://127.0.0.1:9/login";

// A shell with the product's command groups; the steps run inside its loop against web view 1.
struct Bridge {
  ShellRun shell;
  ShellConfig config = [this] {
    auto c = shell.config();
    add_product_groups(c);
    c.build_context = [build = c.build_context]() -> Result<AppContext> {
      AppContext context = VANTOREL_TRY(build());
      context.permissions = app_permission_table();
      return context;
    };
    return c;
  }();

  const desktop::WebviewOptions& webview() const { return *shell.desktop.webview(1_window); }
  std::string key() const { return shell.app->invoke_key(); }

  // Sends an ipc scheme request and returns what came back (none when nothing did), and whether
  // the responder was let go of.
  struct Answer {
    std::optional<desktop::SchemeResponse> response;
    bool released = false;
  };
  Answer scheme(desktop::SchemeRequest request) const {
    auto answer = std::make_shared<Answer>();
    auto alive = std::make_shared<int>(0);
    std::weak_ptr<int> watch = alive;
    webview().scheme_handlers[1].handler(std::move(request),
                                         [answer, alive](desktop::SchemeResponse response) {
                                           answer->response = std::move(response);
                                         });
    alive.reset();
    answer->released = watch.expired();
    return *answer;
  }
  desktop::SchemeRequest post(const std::string& command, const std::string& origin,
                              const std::string& key, const std::string& body = "{}") const {
    return {"POST",
            "ipc://localhost/" + command,
            {{"Content-Type", "application/json"},
             {"Origin", origin},
             {std::string(vocabulary::kInvokeKeyHeader), key},
             {std::string(vocabulary::kCallbackHeader), "1"},
             {std::string(vocabulary::kErrorHeader), "2"}},
            body};
  }
  void send_post(const std::string& url, desktop::DocumentId document,
                 const nlohmann::json& message) const {
    webview().hooks.on_posted_message({url, document, message.dump()});
  }
  nlohmann::json post_request(const std::string& cmd, nlohmann::json payload,
                              const std::string& key) const {
    return {{"cmd", cmd},
            {"callback", 1},
            {"error", 2},
            {"payload", std::move(payload)},
            {"options", nlohmann::json::object()},
            {std::string(vocabulary::kInvokeKeyMember), key}};
  }
};

std::string header(const desktop::SchemeResponse& response, const std::string& name) {
  for (const auto& [n, v] : response.headers) {
    if (n == name)
      return v;
  }
  return "";
}

TEST(IpcScheme, MethodsOriginsAndKeysGetTheirAnswers) {
  Bridge b;
  b.shell.desktop.then([&] {
    auto options = b.scheme({"OPTIONS", "ipc://localhost/x", {}, ""});
    ASSERT_TRUE(options.response);
    EXPECT_EQ(options.response->status, 200);
    EXPECT_EQ(header(*options.response, "Access-Control-Allow-Headers"), "*");

    auto get = b.scheme({"GET", "ipc://localhost/x", {}, ""});
    ASSERT_TRUE(get.response);
    EXPECT_EQ(get.response->status, 405);
    EXPECT_EQ(get.response->body, "only POST and OPTIONS are allowed");
    EXPECT_EQ(header(*get.response, "Access-Control-Allow-Origin"), "*");

    auto opaque = b.scheme(b.post("plugin%3Aevent%7Cemit", "null", b.key()));
    ASSERT_TRUE(opaque.response);
    EXPECT_EQ(opaque.response->status, 500);
    EXPECT_EQ(opaque.response->body, "Origin header is not a valid URL");

    // The panel is refused; the shell's own page reaches the group.
    auto remote = b.scheme(
        b.post("plugin%3Aevent%7Cemit", "http://127.0.0.1:9", b.key(), R"({"event":"tick"})"));
    ASSERT_TRUE(remote.response);
    EXPECT_EQ(remote.response->body, R"("Command plugin:event|emit not allowed by ACL")");
    EXPECT_EQ(header(*remote.response, std::string(vocabulary::kResponseStatusHeader)), "error");
    auto local = b.scheme(
        b.post("plugin%3Aevent%7Cemit", "vantorel://localhost", b.key(), R"({"event":"tick"})"));
    ASSERT_TRUE(local.response);
    EXPECT_EQ(local.response->body, "null");
    EXPECT_EQ(header(*local.response, std::string(vocabulary::kResponseStatusHeader)), "ok");

    // A wrong key: no answer, and nothing kept waiting.
    auto wrong = b.scheme(b.post("plugin%3Aevent%7Cemit", "vantorel://localhost",
                                 "0000000000000000000z", R"({"event":"tick"})"));
    EXPECT_FALSE(wrong.response);
    EXPECT_TRUE(wrong.released);
    b.shell.desktop.terminate();
  });
  EXPECT_EQ(b.shell.run(std::move(b.config)), 0);
  EXPECT_EQ(b.shell.err.str(),
            "A command request carried a wrong invoke key; it was not answered.\n");
  EXPECT_THAT(b.shell.err.str(), Not(HasSubstr("0000000000000000000z")));
}

// A page may send wrong keys as fast as it likes, and over the scheme each costs two lines: the
// judge's and the dropped responder's warning. Both take their turn in one budget, so 1,000 such
// requests write no more lines than the budget gives for the time they took.
TEST(IpcScheme, WrongKeysAndTheirDroppedRequestsShareOneLineBudget) {
  Bridge b;
  LogCapture log;
  std::size_t finished = 0;
  std::chrono::steady_clock::duration took{};
  b.shell.desktop.then([&] {
    const desktop::SchemeEndpoint& ipc = b.webview().scheme_handlers[1];
    ASSERT_TRUE(ipc.lines);
    EXPECT_EQ(ipc.lines, b.webview().scheme_handlers[0].lines) << "one budget for both schemes";
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 1000; ++i) {
      desktop::deliver_scheme_request(
          ipc.handler,
          b.post("plugin%3Aevent%7Cemit", kRemotePage, "0000000000000000000z", R"({"event":"x"})"),
          [&](std::optional<desktop::SchemeResponse> answer) { finished += answer ? 0 : 1; },
          ipc.lines);
    }
    took = std::chrono::steady_clock::now() - start;
    b.shell.desktop.terminate();
  });
  EXPECT_EQ(b.shell.run(std::move(b.config)), 0);
  EXPECT_EQ(finished, 1000u) << "every request is ended, without an answer";
  const std::string err = b.shell.err.str();
  const auto judged = static_cast<std::size_t>(std::count(err.begin(), err.end(), '\n'));
  const std::size_t dropped = log.messages(log::Level::Warn).size();
  const auto seconds =
      static_cast<std::size_t>(std::chrono::ceil<std::chrono::seconds>(took).count());
  EXPECT_GE(judged, 1u);
  EXPECT_GE(dropped, 1u);
  EXPECT_LE(judged + dropped, kPageLinesPerSecond * (seconds + 1))
      << judged << " wrong-key lines and " << dropped << " drop warnings in " << seconds << " s";
}

// A body is read only for a request that can be admitted: a well-formed POST of the shell's own
// page with the right key, and then up to the limit. Anything else is answered from its head.
TEST(IpcScheme, ABodyIsWeighedFromTheHeadBeforeItIsRead) {
  Bridge b;
  b.shell.desktop.then([&] {
    const auto& allowance = b.webview().scheme_handlers[1].body_allowance;
    ASSERT_TRUE(allowance);
    const std::string title = "plugin%3Awindow%7Ctitle";
    auto without = [](desktop::SchemeRequest request, std::string_view name) {
      std::erase_if(request.headers, [&](const auto& h) { return h.first == name; });
      return request;
    };
    struct Case {
      const char* what;
      desktop::SchemeRequest head;
      std::size_t allowed;
    };
    Case cases[] = {
        {"local page", b.post(title, "vantorel://localhost", b.key(), ""), kMaxRequestBytes},
        {"remote page", b.post(title, "http://127.0.0.1:9", b.key(), ""), 0},
        {"opaque origin", b.post(title, "null", b.key(), ""), 0},
        {"wrong key", b.post(title, "vantorel://localhost", "0000000000000000000z", ""), 0},
        {"no callback",
         without(b.post(title, "vantorel://localhost", b.key(), ""),
                 std::string(vocabulary::kCallbackHeader)),
         0},
        {"not a POST", {"PUT", "ipc://localhost/x", {}, ""}, 0},
    };
    for (Case& c : cases)
      EXPECT_EQ(allowance(c.head), c.allowed) << c.what;
    // The app scheme answers from the URL alone and never has a body read.
    EXPECT_FALSE(b.webview().scheme_handlers[0].body_allowance);
    // The allowance was made for its web view; once that is gone with its window, no body is
    // read. (Kept here, since the web view's options go with the window.)
    const desktop::BodyAllowance kept = allowance;
    desktop::SchemeRequest head = b.post(title, "vantorel://localhost", b.key(), "");
    b.shell.desktop.click_close(1_window);
    EXPECT_EQ(kept(head), 0u) << "web view gone";
  });
  EXPECT_EQ(b.shell.run(std::move(b.config)), 0);
}

// Data kept for one document of one web view is there for it alone, under an id nobody can
// guess; asked for by any other, it is not there, and it stays for its own.
TEST(ChannelData, IsFoundOnlyByItsDocumentUnderItsUnguessableId) {
  ChannelDataQueue queue;
  const auto first = queue.keep({ChannelMessage::Kind::Json, "[1]"}, "main", 7_document);
  const auto second = queue.keep({ChannelMessage::Kind::Json, "[2]"}, "main", 7_document);
  ASSERT_TRUE(first && second);
  EXPECT_NE(*first, *second);
  EXPECT_EQ(first->size(), 32u);
  EXPECT_EQ(first->find_first_not_of("0123456789abcdef"), std::string::npos);

  EXPECT_FALSE(queue.take(*first, "main", 8_document));    // another document
  EXPECT_FALSE(queue.take(*first, "other", 7_document));   // another web view
  EXPECT_FALSE(queue.take(*first, "main", std::nullopt));  // a request of unknown document
  EXPECT_FALSE(queue.take("1", "main", 7_document));       // a guess
  const auto taken = queue.take(*first, "main", 7_document);
  ASSERT_TRUE(taken);
  EXPECT_EQ(taken->data, "[1]");
  EXPECT_FALSE(queue.take(*first, "main", 7_document));  // taken once

  // What a document left behind goes when another is shown.
  queue.forget_webview("main", 9_document);
  EXPECT_FALSE(queue.take(*second, "main", 7_document));

  // A random source that fails keeps nothing.
  ChannelDataQueue broken([](std::span<std::uint8_t>) -> Result<void> { return fail("no"); });
  EXPECT_FALSE(broken.keep({ChannelMessage::Kind::Json, "[1]"}, "main", 7_document));
}

TEST(Post, AnswersGoToThePostingDocumentOnly) {
  Bridge b;
  b.shell.desktop.then([&] {
    b.webview().hooks.on_document(kLocalPage, 7_document);
    b.send_post(kLocalPage, 7_document, b.post_request("open_url", {}, b.key()));
    b.send_post(kRemotePage, 8_document, b.post_request("plugin:window|title", {}, b.key()));
    b.send_post(kLocalPage, 7_document, b.post_request("plugin:tray|new", {}, b.key()));
    b.webview().hooks.on_posted_message({kLocalPage, 7, "{not json"});
    b.send_post(kLocalPage, 7_document, b.post_request("plugin:window|title", {}, "wrong"));
    b.shell.desktop.terminate();
  });
  EXPECT_EQ(b.shell.run(std::move(b.config)), 0);
  const auto calls = b.shell.desktop.calls_starting("evaluate_in_document");
  ASSERT_EQ(calls.size(), 4u);
  const std::string run = "evaluate_in_document 1 ";
  EXPECT_THAT(calls[0], HasSubstr(run + "7 "));
  EXPECT_THAT(calls[0], HasSubstr(R"("Command open_url not found")"));
  EXPECT_THAT(calls[1], HasSubstr(run + "8 "));
  EXPECT_THAT(calls[1], HasSubstr(R"("Command plugin:window|title not allowed by ACL")"));
  EXPECT_THAT(calls[2], HasSubstr(R"("Command new not found")"));
  EXPECT_THAT(calls[3], HasSubstr(run + "7 console.error("));
}

// A page that is not the shell's own is judged from its message's envelope: what the message
// carries besides is never read, so a payload that is no JSON changes nothing. Only a message the
// judge admits (the channel fetch command) is read in full; the shell's own pages are read in
// full as before.
TEST(Post, ARemoteMessageIsJudgedFromItsEnvelopeAlone) {
  Bridge b;
  const std::string key_member(vocabulary::kInvokeKeyMember);
  const std::string fetch(vocabulary::kChannelFetchCommand);
  const auto text = [&](const std::string& members, const std::string& key) {
    return "{" + members + ",\"" + key_member + "\":\"" + key + "\"}";
  };
  const std::string no_json = R"("payload":[1 2 tru],"options":"fast")";
  struct Case {
    const char* what;
    std::string url;
    std::string text;
    std::string heard;  // a part of the script run in the page; empty for none
  };
  // The key is drawn when the shell starts, so the cases are made inside its loop.
  std::vector<Case> cases;
  const auto make_cases = [&] {
    cases = {
        {"a payload that is no JSON", kRemotePage,
         text(R"("cmd":"plugin:window|title","callback":1,"error":2,)" + no_json, b.key()),
         R"(runCallback(2, "Command plugin:window|title not allowed by ACL"))"},
        {"the command after the payload, given twice, the last with escapes", kRemotePage,
         text(R"("payload":{"cmd":"inner"},"cmd":"plugin:app|x","callback":1,"error":3,)"
              R"("\u0063md":"plugin:\u0077indow|title")",
              b.key()),
         R"(runCallback(3, "Command plugin:window|title not allowed by ACL"))"},
        {"a wrong key", kRemotePage,
         text(R"("cmd":"plugin:window|title","callback":1,"error":2,)" + no_json, "wrong"), ""},
        {"an envelope that is malformed", kRemotePage,
         text(R"("cmd":"plugin:window|title","callback":"1","error":2,"payload":1)", b.key()),
         "console.error(\"the member callback must be an unsigned 32-bit number\")"},
        {"the channel fetch command, admitted and so read in full", kRemotePage,
         text(R"("cmd":")" + fetch + R"(","callback":1,"error":2,)" + no_json, b.key()),
         "console.error(\"[json.exception.parse_error"},
        {"the channel fetch command, well-formed", kRemotePage,
         text(R"("cmd":")" + fetch +
                  R"(","callback":1,"error":2,"payload":null,)"
                  R"("options":{"headers":{")" +
                  std::string(vocabulary::kChannelDataIdHeader) + R"(":"1"}})",
              b.key()),
         R"(runCallback(2, "no channel data is kept under that id"))"},
        {"a page of the shell's own, read in full", kLocalPage,
         text(R"("cmd":"plugin:window|title","callback":1,"error":2,)" + no_json, b.key()),
         "console.error(\"[json.exception.parse_error"},
    };
  };
  b.shell.desktop.then([&] {
    make_cases();
    b.webview().hooks.on_document(kRemotePage, 8_document);
    for (const Case& c : cases)
      b.webview().hooks.on_posted_message({c.url, 8_document, c.text});
    // What the desktop did not hand over for its size is refused as the reader would.
    b.webview().hooks.on_posted_message({kRemotePage, 8_document, {}, true});
    b.shell.desktop.terminate();
  });
  EXPECT_EQ(b.shell.run(std::move(b.config)), 0);
  std::vector<std::string> heard;
  for (const Case& c : cases) {
    if (!c.heard.empty())
      heard.push_back(c.heard);
  }
  heard.emplace_back("console.error(\"the message is larger than the limit of 64 MiB\")");
  const auto calls = b.shell.desktop.calls_starting("evaluate_in_document 1 8 ");
  ASSERT_EQ(calls.size(), heard.size());
  for (std::size_t i = 0; i < heard.size(); ++i)
    EXPECT_THAT(calls[i], HasSubstr(heard[i])) << i;
  EXPECT_EQ(b.shell.err.str(),
            "A command request carried a wrong invoke key; it was not answered.\n");
}

TEST(EventGroup, APageListensHearsEmissionsAndHoldsTheCloseWhileItListens) {
  Bridge b;
  b.shell.desktop.then([&] {
    b.webview().hooks.on_document(kLocalPage, 7_document);
    b.send_post(kLocalPage, 7_document,
                b.post_request("plugin:event|listen",
                               {{"event", std::string(kCloseRequestedEvent)},
                                {"target", {{"kind", "Window"}, {"label", "main"}}},
                                {"handler", 42}},
                               b.key()));
    b.send_post(
        kLocalPage, 7_document,
        b.post_request("plugin:event|listen", {{"event", "bad name"}, {"handler", 43}}, b.key()));
  });
  b.shell.desktop.then([&] { b.shell.desktop.click_close(1_window); });
  b.shell.desktop.then([&] {
    // The page moves on and comes back from the back/forward cache, its listener with it: the
    // close is held again, and the page hears it under the same id.
    b.webview().hooks.on_document(kLocalPage, 9_document);
    b.webview().hooks.on_document(kLocalPage, 7_document);
    b.shell.desktop.click_close(1_window);
  });
  b.shell.desktop.then([&] {
    // The page moves on: its listener is put aside, and the next close is not held.
    b.webview().hooks.on_document(kLocalPage, 9_document);
    b.shell.desktop.click_close(1_window);
  });
  EXPECT_EQ(b.shell.run(std::move(b.config)), 0);

  const auto calls = b.shell.desktop.calls_starting("evaluate_in_document");
  ASSERT_GE(calls.size(), 5u);
  const std::string registration = listener_registration_script(
      kCloseRequestedEvent, 1, R"({"kind":"Window","label":"main"})", 42);
  EXPECT_EQ(calls[0], "evaluate_in_document 1 7 " + registration);
  EXPECT_THAT(calls[1], HasSubstr("runCallback(1, 1)"));  // the listener's id
  EXPECT_THAT(calls[2], HasSubstr("an event name may only hold"));
  // The first two closes were held and the page heard them; the window went at the third.
  const std::string heard =
      "evaluate_in_document 1 7 " + event_delivery_script(kCloseRequestedEvent, "null", {1});
  EXPECT_EQ(calls[3], heard);
  EXPECT_EQ(calls[4], heard);
  EXPECT_THAT(b.shell.events(),
              ElementsAre("ready", "window main close-requested", "window main close-requested",
                          "window main close-requested", "window main destroyed", "exit-requested",
                          "exit"));
}

}  // namespace
}  // namespace vantorel::testing
