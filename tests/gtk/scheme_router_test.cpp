// The GTK layer's scheme routing in a real web view: requests reach the handler of their scheme
// with their bodies as sent, bodies are read only for handlers that use them, and nothing the
// router takes from WebKit outlives the request.
#include <gtest/gtest.h>

#include <string>

#include "desktop/gtk/webview.hpp"
#include "tests/gtk/gtk_test_support.hpp"

namespace vantorel::gtk {
namespace {

constexpr int kPosts = 12;

// The page posts kPosts bodies to each scheme and reports what came back over the channel.
const char* const kPage = R"HTML(<!doctype html><script>
(async () => {
  const answers = [];
  for (let i = 0; i < 12; i++) {
    const body = 'body-' + i + '-' + 'x'.repeat(i * 1000);
    const read = await fetch('vantorel-read://localhost/echo', {method: 'POST', body});
    const ignored = await fetch('vantorel-quiet://localhost/echo', {method: 'POST', body});
    answers.push((await read.text()) === String(body.length) &&
                 (await ignored.text()) === 'ignored');
  }
  window.ipc.postMessage(answers.every(Boolean) ? 'all answered' : 'wrong');
})().catch(e => window.ipc.postMessage('failed: ' + e));
</script>)HTML";

desktop::SchemeResponse text_response(std::string body) {
  desktop::SchemeResponse response;
  response.headers = {{"Content-Type", "text/plain"},
                      {"Access-Control-Allow-Origin", "vantorel-read://localhost"}};
  response.body = std::move(body);
  return response;
}

TEST(SchemeRouter, ReadsBodiesOnlyForHandlersThatUseThemAndKeepsNothingAfterwards) {
  ScopedGtkTest gtk;
  WebContexts contexts;
  int read_posts = 0;
  int quiet_posts = 0;
  std::string message;

  desktop::WebviewOptions options;
  options.label = "router";
  options.url = "vantorel-read://localhost/";
  options.on_message = [&](const desktop::ChannelMessage& posted) { message = posted.text; };
  options.scheme_handlers.push_back(desktop::SchemeEndpoint{
      "vantorel-read",
      [&](const std::string& label, desktop::SchemeRequest request, desktop::Responder respond) {
        EXPECT_EQ(label, "router");
        if (request.method == "GET") {
          auto page = text_response(kPage);
          page.headers[0].second = "text/html";
          respond(std::move(page));
          return;
        }
        ++read_posts;
        EXPECT_TRUE(request.body.starts_with("body-")) << request.body.substr(0, 20);
        respond(text_response(std::to_string(request.body.size())));
      },
      desktop::RequestBody::Read});
  options.scheme_handlers.push_back(desktop::SchemeEndpoint{
      "vantorel-quiet",
      [&](const std::string&, desktop::SchemeRequest request, desktop::Responder respond) {
        ++quiet_posts;
        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(request.body, "");  // never read
        respond(text_response("ignored"));
      },
      desktop::RequestBody::Ignored});

  auto webview = Webview::create(std::move(options), contexts, [](const auto&) {});
  ASSERT_TRUE(webview.ok()) << webview.error().message;
  GtkWidget* window = gtk.window_holding((*webview)->widget());
  ASSERT_TRUE(gtk.spin_until([&] { return !message.empty(); })) << "the page never reported";
  EXPECT_EQ(message, "all answered");
  EXPECT_EQ(read_posts, kPosts);
  EXPECT_EQ(quiet_posts, kPosts);

  webview.value().reset();
  gtk_widget_destroy(window);
  gtk.spin_idle();
  for (const auto& [type, count] : gtk.live_instances())
    ADD_FAILURE() << count << " instance(s) of " << type << " outlived the requests";
}

}  // namespace
}  // namespace vantorel::gtk
