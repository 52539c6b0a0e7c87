// The GTK layer's scheme routing in a real web view: requests reach the handler of their scheme
// with their bodies as sent, bodies are read only as far as the handler allows (Blob and File
// bodies, which the engine cannot give in this process, are never asked for when nothing is
// allowed), and nothing the router takes from WebKit outlives the request.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "desktop_gtk/webview.hpp"
#include "tests/gtk/gtk_test_support.hpp"

namespace vantorel::gtk {
namespace {

constexpr std::size_t kAllowance = 200000;

// The page posts bodies of many sizes around the allowance and the reading's piece sizes, each a
// run of "0123456789", to the scheme that reads bodies; and bodies of every kind, Blobs and Files
// among them, to the scheme that reads none. It reports over the post what came back.
const char* const kPage = R"HTML(<!doctype html><script>
const digits = n => '0123456789'.repeat(Math.ceil(n / 10)).slice(0, n);
(async () => {
  const sizes = [0, 10, 65536, 65537, 150000, 199999, 200000, 200001, 1000000];
  const read = [];
  for (const n of sizes) {
    const answer = await fetch('vantorel-read://localhost/echo', {method: 'POST', body: digits(n)});
    read.push(await answer.text());
  }
  const form = new FormData();
  form.append('file', new Blob(['x']));
  const kinds = [new Blob(['x']), new File(['x'], 'x.txt'), form, 'text', new Uint8Array(3)];
  const quiet = [];
  for (const body of kinds) {
    const answer = await fetch('vantorel-quiet://localhost/echo', {method: 'POST', body});
    quiet.push(await answer.text());
  }
  window.ipc.postMessage(JSON.stringify({read, quiet}));
})().catch(e => window.ipc.postMessage('failed: ' + e));
</script>)HTML";

desktop::SchemeResponse text_response(std::string body) {
  desktop::SchemeResponse response;
  response.headers = {{"Content-Type", "text/plain"},
                      {"Access-Control-Allow-Origin", "vantorel-read://localhost"}};
  response.body = std::move(body);
  return response;
}

std::string state_name(desktop::BodyState state) {
  switch (state) {
    case desktop::BodyState::Complete:
      return "complete";
    case desktop::BodyState::NotRead:
      return "not read";
    case desktop::BodyState::TooLarge:
      return "too large";
    case desktop::BodyState::Unreadable:
      return "unreadable";
  }
  return "?";
}

std::string digits(std::size_t n) {
  std::string out;
  for (std::size_t i = 0; i < n; ++i)
    out.push_back(static_cast<char>('0' + i % 10));
  return out;
}

TEST(SchemeRouter, ReadsBodiesUpToTheAllowanceAndNoneWithoutOneAndKeepsNothingAfterwards) {
  ScopedGtkTest gtk;
  WebContexts contexts;
  std::string message;
  std::vector<std::string> heads_seen;

  desktop::WebviewOptions options;
  options.label = "router";
  options.url = "vantorel-read://localhost/";
  options.hooks.on_posted_message = [&](const desktop::PostedMessage& posted) {
    message = posted.text;
  };
  options.scheme_handlers.push_back(desktop::SchemeEndpoint{
      "vantorel-read",
      [&](desktop::SchemeRequest request, desktop::Responder respond) {
        if (request.method == "GET") {
          auto page = text_response(kPage);
          page.headers[0].second = "text/html";
          respond(std::move(page));
          return;
        }
        // What was read is the body as sent, byte for byte.
        if (request.body != digits(request.body.size()))
          ADD_FAILURE() << "a body came in changed: " << request.body.substr(0, 40);
        respond(text_response(state_name(request.body_state) + " " +
                              std::to_string(request.body.size())));
      },
      [&](const desktop::SchemeRequest& head) {
        // Asked before the body is read, with the head alone.
        EXPECT_TRUE(head.body.empty());
        heads_seen.push_back(head.method);
        return kAllowance;
      },
      nullptr});
  options.scheme_handlers.push_back(
      desktop::SchemeEndpoint{"vantorel-quiet",
                              [&](desktop::SchemeRequest request, desktop::Responder respond) {
                                EXPECT_EQ(request.method, "POST");
                                respond(text_response(state_name(request.body_state) + " " +
                                                      std::to_string(request.body.size())));
                              },
                              nullptr, nullptr});

  auto webview = Webview::create(std::move(options), contexts, [](const auto&) {});
  ASSERT_TRUE(webview.ok()) << webview.error().message;
  GtkWidget* window = gtk.window_holding((*webview)->widget());
  ASSERT_TRUE(gtk.spin_until([&] { return !message.empty(); })) << "the page never reported";
  EXPECT_EQ(message,
            R"({"read":["complete 0","complete 10","complete 65536","complete 65537",)"
            R"("complete 150000","complete 199999","complete 200000","too large 0","too large 0"],)"
            R"("quiet":["not read 0","not read 0","not read 0","not read 0","not read 0"]})");
  // The page's own load is a GET; each POST was weighed once.
  EXPECT_EQ(std::count(heads_seen.begin(), heads_seen.end(), "POST"), 9);

  webview.value().reset();
  gtk_widget_destroy(window);
  gtk.spin_idle();
  for (const auto& [type, count] : gtk.live_instances())
    ADD_FAILURE() << count << " instance(s) of " << type << " outlived the requests";
}

}  // namespace
}  // namespace vantorel::gtk
