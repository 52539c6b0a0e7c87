// The post in a real engine: what the shell's web-process module gives a document,
// which document a message names, and that a script for a document runs only in that document.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "desktop_gtk/webview.hpp"
#include "tests/gtk/gtk_test_support.hpp"

namespace vantorel::gtk {
namespace {

// The first page reports what it sees of the post; its same-origin frame has none.
const char* const kFirstPage = R"HTML(<!doctype html>
<iframe src="vantorel-page://localhost/frame"></iframe>
<script>
window.addEventListener('load', () => {
  const d = Object.getOwnPropertyDescriptor(window, 'ipc');
  const replaced = (() => { try { window.ipc.postMessage = null; } catch (e) {} return typeof window.ipc.postMessage; })();
  window.ipc.postMessage({not: 'a text'});
  window.ipc.postMessage(JSON.stringify({
    attributes: [d.writable, d.enumerable, d.configurable],
    frozen: Object.isFrozen(window.ipc),
    replaced,
    listed: Object.keys(window).includes('ipc'),
    frame: typeof frames[0].ipc,
  }));
});
</script>)HTML";

struct Post {
  ScopedGtkTest gtk;
  WebContexts contexts;
  // What was posted, copied: the desktop hands a text over only for the hook's call.
  struct Received {
    std::string url;
    desktop::DocumentId document;
    std::string text;
    bool too_large = false;
  };
  std::vector<Received> received;
  std::vector<std::pair<std::string, desktop::DocumentId>> documents;  // as they began
  std::unique_ptr<Webview> webview;
  GtkWidget* window = nullptr;

  explicit Post(std::size_t limit = std::numeric_limits<std::size_t>::max()) {
    desktop::WebviewOptions options;
    options.label = "post";
    options.posted_message_limit = limit;
    options.url = "vantorel-page://localhost/first";
    options.hooks.on_posted_message = [this](const desktop::PostedMessage& message) {
      received.push_back({std::string(message.url), message.document, std::string(message.text),
                          message.too_large});
    };
    options.hooks.on_document = [this](const std::string& url, desktop::DocumentId document) {
      documents.emplace_back(url, document);
    };
    options.scheme_handlers.push_back(desktop::SchemeEndpoint{
        "vantorel-page",
        [](desktop::SchemeRequest request, desktop::Responder respond) {
          std::string body = "<!doctype html><p>second</p>";
          if (request.uri.ends_with("/first"))
            body = kFirstPage;
          else if (request.uri.ends_with("/frame"))
            body = "<!doctype html><p>frame</p>";
          respond(desktop::SchemeResponse{200, {{"Content-Type", "text/html"}}, body});
        },
        nullptr, nullptr});
    auto made = Webview::create(std::move(options), contexts, [](const auto&) {});
    EXPECT_TRUE(made.ok()) << made.error().message;
    if (made.ok()) {
      webview = std::move(made).value();
      window = gtk.window_holding(webview->widget());
    }
  }
  ~Post() {
    webview.reset();
    if (window != nullptr)
      gtk_widget_destroy(window);
    gtk.spin_idle();
  }

  bool wait_for(const std::string& text) {
    return gtk.spin_until([&] {
      for (const auto& message : received) {
        if (message.text == text)
          return true;
      }
      return false;
    });
  }
  bool got(const std::string& text) const {
    for (const auto& message : received) {
      if (message.text == text)
        return true;
    }
    return false;
  }
};

TEST(Post, TopDocumentsGetAFrozenPostThatNamesThemAndFramesGetNone) {
  Post post;
  ASSERT_TRUE(post.webview);
  ASSERT_TRUE(post.gtk.spin_until([&] { return !post.received.empty(); }))
      << "the page never posted";
  // The object was dropped in the web process: only texts travel.
  ASSERT_EQ(post.received.size(), 1u);
  const auto& report = post.received[0];
  EXPECT_EQ(report.text, R"({"attributes":[false,false,false],"frozen":true,"replaced":"function",)"
                         R"("listed":false,"frame":"undefined"})");
  EXPECT_EQ(report.url, "vantorel-page://localhost/first");
  EXPECT_NE(report.document, desktop::DocumentId{});
}

TEST(Post, AScriptForADocumentRunsThereAndNowhereOnceTheViewMovesOn) {
  Post post;
  ASSERT_TRUE(post.webview);
  ASSERT_TRUE(post.gtk.spin_until([&] { return !post.received.empty(); }));
  const desktop::DocumentId first = post.received[0].document;

  post.webview->evaluate_in_document(first, "window.ipc.postMessage('ran in the first')");
  ASSERT_TRUE(post.wait_for("ran in the first"));
  EXPECT_EQ(post.received.back().document, first);

  post.webview->evaluate_script("location.href = 'vantorel-page://localhost/second'");
  ASSERT_TRUE(post.gtk.spin_until([&] {
    const char* uri = webkit_web_view_get_uri(WEBKIT_WEB_VIEW(post.webview->widget()));
    return uri != nullptr && std::string(uri).ends_with("/second");
  }));
  // The second document makes itself known; a script meant for the first is dropped, and the
  // one sent after it (the engine keeps their order) shows that it had its chance.
  post.webview->evaluate_script("window.ipc.postMessage('second here')");
  ASSERT_TRUE(post.wait_for("second here"));
  const desktop::DocumentId second = post.received.back().document;
  EXPECT_NE(second, first);
  EXPECT_EQ(post.received.back().url, "vantorel-page://localhost/second");

  // Each document made itself known as it began, with the number its messages carry.
  EXPECT_NE(std::find(post.documents.begin(), post.documents.end(),
                      std::pair<std::string, desktop::DocumentId>{"vantorel-page://localhost/first",
                                                                  first}),
            post.documents.end());
  ASSERT_FALSE(post.documents.empty());
  EXPECT_EQ(post.documents.back(), (std::pair<std::string, desktop::DocumentId>{
                                       "vantorel-page://localhost/second", second}));

  post.webview->evaluate_in_document(first, "window.ipc.postMessage('stale')");
  post.webview->evaluate_in_document(second, "window.ipc.postMessage('fresh')");
  ASSERT_TRUE(post.wait_for("fresh"));
  EXPECT_FALSE(post.got("stale"));
}

// The limit is applied to the text's UTF-8 bytes as the engine's message holds them; a text over
// it reaches the hook as too large, with none of it, and a text at it whole.
TEST(Post, ATextOverTheLimitIsReportedWithoutItsBytes) {
  Post post(8);
  ASSERT_TRUE(post.webview);
  ASSERT_TRUE(post.gtk.spin_until([&] { return !post.received.empty(); }));
  EXPECT_TRUE(post.received[0].too_large) << "the first page's report is longer";
  EXPECT_EQ(post.received[0].text, "");
  post.webview->evaluate_script(
      "for (const text of ['12345678', '123456789', '\u00e9\u00e9\u00e9\u00e9\u00e9', 'last'])"
      "  window.ipc.postMessage(text)");
  ASSERT_TRUE(post.wait_for("last"));
  ASSERT_EQ(post.received.size(), 5u);
  const std::pair<std::string, bool> seen[] = {{"12345678", false}, {"", true}, {"", true}};
  for (std::size_t i = 0; i < std::size(seen); ++i) {
    EXPECT_EQ(post.received[i + 1].text, seen[i].first) << i;
    EXPECT_EQ(post.received[i + 1].too_large, seen[i].second) << i;
  }
}

// A NUL is part of the text: the shell gets every byte the page posted, so that a reader can
// refuse the text rather than read only what comes before the NUL.
TEST(Post, ATextWithANulArrivesWhole) {
  Post post;
  ASSERT_TRUE(post.webview);
  ASSERT_TRUE(post.gtk.spin_until([&] { return !post.received.empty(); }));
  post.webview->evaluate_script(
      R"(window.ipc.postMessage('{"a":1}\0{garbage'); window.ipc.postMessage('last'))");
  ASSERT_TRUE(post.wait_for("last"));
  ASSERT_EQ(post.received.size(), 3u);
  EXPECT_EQ(post.received[1].text, std::string("{\"a\":1}\0{garbage", 16));
}

}  // namespace
}  // namespace vantorel::gtk
