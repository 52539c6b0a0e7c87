// The app scheme's answers, end to end from a request URI to status, headers and body.
#include "content/app_scheme.hpp"
#include "shell/worker_pool.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "content/compiled_assets.hpp"
#include "tests/unit/asset_fixture.hpp"

namespace vantorel {
namespace {

using desktop::Headers;
using desktop::SchemeRequest;
using desktop::SchemeResponse;
using testing::AssetFixture;

const std::string kOrigin = "https://panel.vantorel.com";
const std::string kPage = "<!DOCTYPE html><html><body><p>fixture page</p></body></html>\n";
const std::string kAbout = "<html lang=\"es\"><p>about</p></html>";
const std::string kDocs = "<html><p>docs</p></html>";
const std::string kCss = "body { margin: 0; }\n";
const std::string kJs = "export const answer = 42;\n";
const std::string kSvg = "<?xml version=\"1.0\"?><svg xmlns=\"http://www.w3.org/2000/svg\"/>";
const std::string kJson = "{\"name\": \"vantorel\"}";
const std::string kAccented = ".caf\xC3\xA9 { color: red; }";

AssetFixture& fixture() {
  static AssetFixture files({
      {"/index.html", kPage},
      {"/about.html", kAbout},
      {"/docs/index.html", kDocs},
      {"/app.css", kCss},
      {"/app.js", kJs},
      {"/icon.svg", kSvg},
      {"/data.json", kJson},
      {"/caf\xC3\xA9.css", kAccented},
  });
  return files;
}

SchemeRequest get(std::string uri) {
  return SchemeRequest{"GET", std::move(uri), {}, {}};
}

Headers ok_headers(const std::string& mime) {
  return {{"Access-Control-Allow-Origin", kOrigin}, {"Content-Type", mime}};
}

struct AnswerCase {
  std::string uri;
  std::string body;
  std::string mime;
};

TEST(AppSchemeAnswer, AnswersEachUriWithTheFileItNamesOrTheIndexPage) {
  const AssetStore store = fixture().store();
  const AnswerCase cases[] = {
      {"vantorel://localhost", kPage, "text/html"},
      {"vantorel://localhost/", kPage, "text/html"},
      {"vantorel://localhost/index.html", kPage, "text/html"},
      {"vantorel://localhost/index.html?lang=es&x=%2F", kPage, "text/html"},
      {"vantorel://localhost/index.html#top", kPage, "text/html"},
      {"vantorel://localhost/app.css#frag?not-a-query", kCss, "text/css"},
      {"vantorel://localhost/%69ndex.html", kPage, "text/html"},
      {"vantorel://localhost/missing", kPage, "text/html"},
      {"vantorel://localhost/app/route", kPage, "text/html"},
      // The fallback page is typed by its bytes, whatever extension the request named.
      {"vantorel://localhost/missing.css", kPage, "text/html"},
      {"vantorel://localhost/about", kAbout, "text/html"},
      {"vantorel://localhost/docs/", kDocs, "text/html"},
      {"vantorel://localhost/docs", kDocs, "text/html"},
      {"vantorel://localhost/app.css", kCss, "text/css"},
      {"vantorel://localhost/app.js", kJs, "text/javascript"},
      {"vantorel://localhost/icon.svg", kSvg, "image/svg+xml"},
      {"vantorel://localhost/data.json", kJson, "application/json"},
      {"vantorel://localhost/caf%C3%A9.css", kAccented, "text/css"},
      {"vantorel://localhost//app.css", kCss, "text/css"},
      // Not our origin: treated as the empty path.
      {"vantorel://otherhost/app.css", kPage, "text/html"},
      {"https://panel.vantorel.com/app.css", kPage, "text/html"},
      {"", kPage, "text/html"},
  };
  for (const AnswerCase& c : cases) {
    SCOPED_TRACE(c.uri);
    const SchemeResponse response = answer_app_request(store, kOrigin, get(c.uri));
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.headers, ok_headers(c.mime));
    EXPECT_EQ(response.body, c.body);
  }
}

TEST(AppSchemeAnswer, MethodHeadersAndBodyChangeNothing) {
  const AssetStore store = fixture().store();
  for (const std::string uri : {"vantorel://localhost/app.js", "vantorel://localhost/nowhere"}) {
    SCOPED_TRACE(uri);
    const SchemeResponse from_get = answer_app_request(store, kOrigin, get(uri));
    const SchemeResponse from_post = answer_app_request(
        store, kOrigin,
        SchemeRequest{"POST",
                      uri,
                      {{"Content-Type", "application/json"}, {"Origin", kOrigin}},
                      "{\"cmd\":\"x\"}"});
    EXPECT_EQ(from_post.status, from_get.status);
    EXPECT_EQ(from_post.headers, from_get.headers);
    EXPECT_EQ(from_post.body, from_get.body);
  }
}

TEST(AppSchemeAnswer, PageThatDoesNotDecodeGivesA500WithTheErrorText) {
  AssetFixture broken({{"/index.html", "this is not a Brotli stream", AssetFixture::Encoding::Raw},
                       {"/app.css", kCss}});
  const AssetStore store = broken.store();
  struct Case {
    std::string uri;
    std::string error;
  };
  const Case cases[] = {
      {"vantorel://localhost/", "asset not found: index.html"},
      {"vantorel://localhost/index.html", "asset not found: index.html"},
      {"vantorel://localhost/app/route?x", "asset not found: app/route"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.uri);
    const SchemeResponse response = answer_app_request(store, kOrigin, get(c.uri));
    EXPECT_EQ(response.status, 500);
    EXPECT_EQ(response.headers,
              (Headers{{"Content-Type", "text/plain"}, {"Access-Control-Allow-Origin", kOrigin}}));
    EXPECT_EQ(response.body, c.error);
  }
  // The other files of the store are still served.
  EXPECT_EQ(answer_app_request(store, kOrigin, get("vantorel://localhost/app.css")).body, kCss);
}

TEST(AppSchemeAnswer, ServesTheBuiltInPageFromTheCompiledStore) {
  const AssetStore store(compiled_assets());
  for (const std::string uri :
       {"vantorel://localhost", "vantorel://localhost/", "vantorel://localhost/index.html",
        "vantorel://localhost/missing", "vantorel://elsewhere/index.html"}) {
    SCOPED_TRACE(uri);
    const SchemeResponse response = answer_app_request(store, kOrigin, get(uri));
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.headers, ok_headers("text/html"));
    EXPECT_EQ(response.body.size(), 967u);
    for (const auto& [name, value] : response.headers) {
      EXPECT_NE(name, "Content-Security-Policy");
    }
  }
}

TEST(BuiltInPage, IsTheSpanishLoadingCardWithNothingExternal) {
  const std::optional<std::string> page = AssetStore(compiled_assets()).get("/index.html");
  ASSERT_TRUE(page.has_value());
  EXPECT_TRUE(page->starts_with("<!DOCTYPE html>\n<html lang=\"es\">\n"));
  using ::testing::HasSubstr;
  using ::testing::Not;
  EXPECT_THAT(*page, HasSubstr("<title>Vantorel Panel</title>"));
  EXPECT_THAT(*page, HasSubstr("<h1>Vantorel Panel</h1>"));
  EXPECT_THAT(*page, HasSubstr("<p>Cargando panel de control...</p>"));
  EXPECT_THAT(*page, HasSubstr("box-shadow: 0 24px 80px rgba(0,0,0,.35);"));
  // The head holds the charset, the title and the style, in that order.
  const auto charset = page->find("<meta charset=\"UTF-8\">");
  const auto title = page->find("<title>");
  const auto style = page->find("<style>");
  ASSERT_NE(charset, std::string::npos);
  EXPECT_LT(charset, title);
  EXPECT_LT(title, style);
  for (const char* external : {"<script", "<img", "<link", "src=", "href=", "url(", "@import"}) {
    EXPECT_THAT(*page, Not(HasSubstr(external)));
  }
}

// The answer is made on a worker and handed to the responder where the pool posts it: on the
// main thread, here the test's.
TEST(AppSchemeHandler, AnswersOnAWorkerThroughTheResponder) {
  const AssetStore store = fixture().store();
  auto posted = std::make_shared<std::promise<MainJob>>();
  WorkerPool pool([posted](MainJob job) { posted->set_value(std::move(job)); });
  const desktop::SchemeHandler handler = make_app_scheme_handler(
      store, kOrigin, [&pool](WorkerJob job) { pool.spawn(std::move(job)); });

  std::optional<std::pair<SchemeResponse, std::thread::id>> answered;
  handler(SchemeRequest{"POST", "vantorel://localhost/app.css?v=2", {}, "ignored"},
          [&answered](SchemeResponse response) {
            answered.emplace(std::move(response), std::this_thread::get_id());
          });
  EXPECT_TRUE(pool.started());
  const MainJob back = posted->get_future().get();
  EXPECT_FALSE(answered);  // the worker did not answer on its own
  back();
  ASSERT_TRUE(answered);
  const auto& [response, thread] = *answered;
  EXPECT_EQ(thread, std::this_thread::get_id());
  EXPECT_EQ(response.status, 200);
  EXPECT_EQ(response.headers, ok_headers("text/css"));
  EXPECT_EQ(response.body, kCss);
}

TEST(WindowOrigin, IsSchemeHostAndExplicitPortOrNull) {
  const std::pair<std::string, std::string> cases[] = {
      {"https://panel.vantorel.com/login", "https://panel.vantorel.com"},
      {"https://panel.vantorel.com", "https://panel.vantorel.com"},
      {"http://127.0.0.1:8080/login?next=/", "http://127.0.0.1:8080"},
      {"https://user:secret@panel.example:8443/a#b", "https://panel.example:8443"},
      {"http://[::1]:3000/", "http://[::1]:3000"},
      {"vantorel://localhost/index.html", "vantorel://localhost"},
      // Written as the engine writes a page's origin: lower-case host, no default port.
      {"HTTPS://Panel.Example.COM:443/x", "https://panel.example.com"},
      {"http://panel.example:80/", "http://panel.example"},
      // Escapes that are not UTF-8 or not escapes at all, as the engine keeps them.
      {"https://panel.vantorel.com/?q=%FF", "https://panel.vantorel.com"},
      {"https://panel.vantorel.com/100%", "https://panel.vantorel.com"},
      {"https://panel.vantorel.com/#frag%zz", "https://panel.vantorel.com"},
      // Escapes in the host are decoded, as the engine decodes them; a host that decodes to a
      // character no host may hold is a URL the engine does not load, with no origin.
      {"http://%41.example/", "http://a.example"},
      {"http://a%2Fb/", "null"},
      {"http://a%3Ab/", "null"},
      {"http://a%2525b/", "null"},
      {"https://panel%0A.example/", "null"},
      {"vantorel://local%3Fhost/", "null"},
      {"data:text/html,<p>hi</p>", "null"},
      {"about:blank", "null"},
      {"file:///tmp/page.html", "null"},
      {"not a url", "null"},
      {"", "null"},
  };
  for (const auto& [url, origin] : cases) {
    EXPECT_EQ(window_origin(url), origin) << url;
  }
}

}  // namespace
}  // namespace vantorel
