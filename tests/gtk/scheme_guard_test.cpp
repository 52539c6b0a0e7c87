// The guard of the shell's schemes in a real engine: a request to a guarded scheme reaches its
// handler, body and all, only from a document that the bridge's classing calls the shell's own
// under the rules handed to the web process, judged by the document that sends it. A remote
// frame inside an own page, a sandboxed frame and a remote top page are stopped in the page's
// process: the handler never hears of them, and their fetches fail.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "desktop_gtk/webview.hpp"
#include "tests/gtk/gtk_test_support.hpp"

namespace vantorel::gtk {
namespace {

constexpr std::size_t kBody = 1 << 20;

// Each document posts a body of kBody bytes to the guarded scheme under its own name and says
// what came of it: the top page over the post, a frame to its parent.
const char* const kSend = R"JS(
function sendAs(who) {
  return fetch('guarded-ipc://localhost/' + who, {method: 'POST', body: 'x'.repeat(1 << 20)})
    .then(answer => answer.text(), error => 'failed');
}
)JS";

// The own page, and in it: a frame of its own origin, one of a scheme the rules name as the
// shell's own, one of another origin, and a sandboxed one (an opaque origin).
const char* const kOwnPage = R"HTML(<!doctype html>
<iframe src="vantorel-page://localhost/frame?own-frame"></iframe>
<iframe src="trusted-page://elsewhere/frame?trusted-frame"></iframe>
<iframe src="remote-page://localhost/frame?remote-frame"></iframe>
<iframe sandbox="allow-scripts" src="vantorel-page://localhost/frame?sandboxed-frame"></iframe>
<script>SEND
const results = {};
addEventListener('message', event => { results[event.data[0]] = event.data[1]; finish(); });
sendAs('top').then(answer => { results.top = answer; finish(); });
function finish() {
  if (Object.keys(results).length === 5)
    window.ipc.postMessage(JSON.stringify(results, Object.keys(results).sort()));
}
</script>)HTML";

const char* const kFrame = R"HTML(<!doctype html><script>SEND
const who = location.search.slice(1);
sendAs(who).then(answer => parent.postMessage([who, answer], '*'));
</script>)HTML";

const char* const kRemoteTop = R"HTML(<!doctype html><script>SEND
sendAs('remote-top').then(answer => window.ipc.postMessage('remote top: ' + answer));
</script>)HTML";

std::string with_sender(std::string html) {
  const std::string marker = "SEND";
  html.replace(html.find(marker), marker.size(), kSend);
  return html;
}

desktop::SchemeResponse html(std::string body) {
  return desktop::SchemeResponse{200, {{"Content-Type", "text/html"}}, std::move(body)};
}

// Serves the pages above on any scheme: the own page at /own, frames at /frame, the remote top
// page at /top.
desktop::SchemeEndpoint page_scheme(const std::string& scheme) {
  return desktop::SchemeEndpoint{
      scheme,
      [](const desktop::SchemeRequest& request, const desktop::Responder& respond) {
        const std::string path = request.uri.substr(request.uri.find("://") + 3);
        if (path.find("/own") != std::string::npos)
          respond(html(with_sender(kOwnPage)));
        else if (path.find("/frame") != std::string::npos)
          respond(html(with_sender(kFrame)));
        else
          respond(html(with_sender(kRemoteTop)));
      },
      nullptr, nullptr};
}

// What reached the guarded scheme's handler: the sender's name, its Origin, the body's size.
struct Arrival {
  std::string who;
  std::string origin;
  std::size_t body = 0;
  bool operator==(const Arrival&) const = default;
};

std::string header(const desktop::Headers& headers, const std::string& name) {
  for (const auto& [key, value] : headers) {
    if (g_ascii_strcasecmp(key.c_str(), name.c_str()) == 0)
      return value;
  }
  return "";
}

TEST(SchemeGuard, OnlyTheShellsOwnDocumentsReachTheGuardedSchemeAndEachIsJudgedByItsOwnOrigin) {
  ScopedGtkTest gtk;
  WebContexts contexts;
  std::vector<std::string> reports;
  std::vector<Arrival> arrivals;

  desktop::WebviewOptions options;
  options.label = "guarded";
  options.url = "vantorel-page://localhost/own";
  options.hooks.on_posted_message = [&](const desktop::PostedMessage& posted) {
    reports.emplace_back(posted.text);
  };
  options.scheme_handlers.push_back(page_scheme("vantorel-page"));
  options.scheme_handlers.push_back(page_scheme("trusted-page"));
  options.scheme_handlers.push_back(page_scheme("remote-page"));
  options.scheme_handlers.push_back(desktop::SchemeEndpoint{
      "guarded-ipc",
      [&](const desktop::SchemeRequest& request, const desktop::Responder& respond) {
        const std::string who = request.uri.substr(request.uri.rfind('/') + 1);
        arrivals.push_back(Arrival{who, header(request.headers, "Origin"), request.body.size()});
        respond(desktop::SchemeResponse{
            200,
            {{"Content-Type", "text/plain"}, {"Access-Control-Allow-Origin", "*"}},
            "got " + std::to_string(request.body.size())});
      },
      [](const desktop::SchemeRequest&) { return 2 * kBody; }, nullptr});
  // The own pages: those of the base URL's origin, and those of the custom scheme.
  options.guarded_schemes.emplace(
      "guarded-ipc", desktop::OriginRules{"vantorel-page://localhost", {"trusted-page"}});

  auto webview = Webview::create(std::move(options), contexts, [](const auto&) {});
  ASSERT_TRUE(webview.ok()) << webview.error().message;
  GtkWidget* window = gtk.window_holding((*webview)->widget());
  ASSERT_TRUE(gtk.spin_until([&] { return !reports.empty(); })) << "the own page never reported";

  const std::string got = "\"got " + std::to_string(kBody) + "\"";
  EXPECT_EQ(reports[0], "{\"own-frame\":" + got + ",\"remote-frame\":\"failed\"," +
                            "\"sandboxed-frame\":\"failed\",\"top\":" + got +
                            ",\"trusted-frame\":" + got + "}");
  // Each own document's request came whole, under its own origin; no other came at all.
  std::map<std::string, Arrival> by_sender;
  for (const Arrival& arrival : arrivals)
    by_sender.emplace(arrival.who, arrival);
  EXPECT_EQ(arrivals.size(), 3u);
  EXPECT_EQ(by_sender["top"], (Arrival{"top", "vantorel-page://localhost", kBody}));
  EXPECT_EQ(by_sender["own-frame"], (Arrival{"own-frame", "vantorel-page://localhost", kBody}));
  EXPECT_EQ(by_sender["trusted-frame"],
            (Arrival{"trusted-frame", "trusted-page://elsewhere", kBody}));

  // A remote top page is stopped as well.
  (*webview)->evaluate_script("location.href = 'remote-page://localhost/top'");
  ASSERT_TRUE(gtk.spin_until([&] { return reports.size() == 2; }))
      << "the remote page never reported";
  EXPECT_EQ(reports[1], "remote top: failed");
  EXPECT_EQ(arrivals.size(), 3u);

  webview.value().reset();
  gtk_widget_destroy(window);
  gtk.spin_idle();
}

}  // namespace
}  // namespace vantorel::gtk
