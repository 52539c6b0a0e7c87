// The shell's page for a page that cannot be loaded: the ink it writes in on any ground, what it
// says for each kind of failure, that nothing from outside reaches it unescaped, and that its
// content security policy lets its own style and script run and nothing else.
#include <glib.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <regex>
#include <string>

#include "shell/contrast.hpp"
#include "shell/failure_page.hpp"

namespace vantorel::testing {
namespace {

using desktop::LoadFailure;
using desktop::LoadFailureKind;
using ::testing::HasSubstr;
using ::testing::Not;

std::size_t count(const std::string& text, const std::string& piece) {
  std::size_t n = 0;
  for (auto at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1))
    ++n;
  return n;
}

// What stands between the opening and the closing tag of the only element of that name.
std::string element_text(const std::string& html, const std::string& tag) {
  const auto open = html.find("<" + tag + ">");
  const auto close = html.find("</" + tag + ">");
  EXPECT_NE(open, std::string::npos) << tag;
  EXPECT_NE(close, std::string::npos) << tag;
  const auto start = open + tag.size() + 2;
  return html.substr(start, close - start);
}

std::string sha256_source(const std::string& text) {
  GChecksum* checksum = g_checksum_new(G_CHECKSUM_SHA256);
  g_checksum_update(checksum, reinterpret_cast<const guchar*>(text.data()),
                    static_cast<gssize>(text.size()));
  std::array<guint8, 32> digest{};
  gsize length = digest.size();
  g_checksum_get_digest(checksum, digest.data(), &length);
  g_checksum_free(checksum);
  gchar* encoded = g_base64_encode(digest.data(), length);
  std::string source = std::string("'sha256-") + encoded + "'";
  g_free(encoded);
  return source;
}

// The grounds of the tests: the product's navy, the extremes, the greys where neither black
// nor white has much to spare, and saturated colours.
constexpr std::array<Color, 10> kGrounds{{
    {7, 17, 31, 255},
    {255, 255, 255, 255},
    {0, 0, 0, 255},
    {118, 118, 118, 255},
    {119, 119, 119, 255},
    {128, 128, 128, 255},
    {255, 0, 0, 255},
    {0, 0, 255, 255},
    {255, 255, 0, 255},
    {0, 128, 0, 128},
}};

TEST(Contrast, RatiosAreTheGuidelinesOnes) {
  EXPECT_DOUBLE_EQ(contrast_ratio({0, 0, 0, 255}, {255, 255, 255, 255}), 21.0);
  EXPECT_DOUBLE_EQ(contrast_ratio({255, 255, 255, 255}, {0, 0, 0, 255}), 21.0);
  EXPECT_DOUBLE_EQ(contrast_ratio({7, 17, 31, 255}, {7, 17, 31, 255}), 1.0);
  // #767676 is the lightest grey that reads on white at 4.5:1; #777777 just misses it.
  EXPECT_NEAR(contrast_ratio({118, 118, 118, 255}, {255, 255, 255, 255}), 4.54, 0.01);
  EXPECT_LT(contrast_ratio({119, 119, 119, 255}, {255, 255, 255, 255}), 4.5);
}

TEST(Contrast, EveryInkOfThePageReadsOnEveryGround) {
  for (const Color ground : kGrounds) {
    const Color ink = readable_ink(ground);
    const Color quiet = quieter_ink(ink, ground, 4.5);
    EXPECT_GE(contrast_ratio(ink, ground), 4.5) << int(ground.red) << "," << int(ground.green);
    EXPECT_GE(contrast_ratio(quiet, ground), 4.5) << int(ground.red) << "," << int(ground.green);
  }
  // Light ink on the navy, dark ink on white; the quieter ink is quieter where there is room.
  EXPECT_EQ(readable_ink({7, 17, 31, 255}), (Color{255, 255, 255, 255}));
  EXPECT_EQ(readable_ink({255, 255, 255, 255}), (Color{0, 0, 0, 255}));
  EXPECT_NE(quieter_ink({255, 255, 255, 255}, {7, 17, 31, 255}, 4.5), (Color{255, 255, 255, 255}));
}

TEST(FailurePage, WritesInTheInkOfTheWindowsGround) {
  const LoadFailure failure{"https://panel.example/login", LoadFailureKind::Refused, "", 0, {}, ""};
  const auto navy = element_text(
      failure_page_html(failure, std::chrono::seconds(2), Color{7, 17, 31, 255}), "style");
  EXPECT_THAT(navy, HasSubstr("html{background:#07111f;color:#ffffff;}"));
  // No ground configured: the engine's white; a translucent ground is drawn solid.
  EXPECT_THAT(
      element_text(failure_page_html(failure, std::chrono::seconds(2), std::nullopt), "style"),
      HasSubstr("html{background:#ffffff;color:#000000;}"));
  EXPECT_THAT(
      element_text(failure_page_html(failure, std::chrono::seconds(2), Color{255, 255, 255, 0}),
                   "style"),
      HasSubstr("html{background:#ffffff;color:#000000;}"));
}

TEST(FailurePage, SaysWhatWentWrongForEachKindOfFailure) {
  struct Case {
    LoadFailureKind kind;
    std::string title;
    std::string reason;
  };
  const std::array<Case, 13> cases{{
      {LoadFailureKind::Offline, "Can't reach Vantorel", "cannot reach the network"},
      {LoadFailureKind::HostNotFound, "Can't reach Vantorel",
       "The server panel.example could not be found"},
      {LoadFailureKind::Refused, "Can't reach Vantorel",
       "The server panel.example refused the connection"},
      {LoadFailureKind::Reset, "Can't reach Vantorel", "The connection to panel.example broke off"},
      {LoadFailureKind::TimedOut, "Can't reach Vantorel", "took too long to answer"},
      {LoadFailureKind::Certificate, "The connection is not secure",
       "Vantorel did not connect to panel.example"},
      {LoadFailureKind::HttpStatus, "Can't reach Vantorel", "with an error (status 503)"},
      {LoadFailureKind::Other, "Can't reach Vantorel",
       "The panel could not be loaded from panel.example"},
      // What went wrong on the way: the proxy by its address, the server by host and port.
      {LoadFailureKind::ProxyUnreachable, "Can't reach Vantorel",
       "The proxy server proxy.corp:3128 cannot be reached, so Vantorel cannot reach "
       "panel.example through it."},
      {LoadFailureKind::ProxyLoginMissing, "The proxy asks for a login",
       "The proxy proxy.corp:3128 asks for a login"},
      {LoadFailureKind::ProxyLoginRefused, "The proxy asks for a login",
       "The proxy proxy.corp:3128 did not accept the login"},
      {LoadFailureKind::ClientCertificateMissing, "A certificate is needed",
       "The server panel.example:8443 asks for a certificate that says who you are"},
      {LoadFailureKind::ClientCertificateRefused, "A certificate is needed",
       "The server panel.example:8443 did not accept the certificate"},
  }};
  for (const auto& c : cases) {
    const LoadFailure failure{
        "https://panel.example:8443/login", c.kind, "Engine text", 503, {}, "proxy.corp:3128"};
    const FailureWords words = describe_failure(failure);
    EXPECT_EQ(words.title, c.title);
    EXPECT_THAT(words.reason, HasSubstr(c.reason));
    // The technical detail: the URL and the engine's own text.
    EXPECT_EQ(words.detail, "https://panel.example:8443/login \u2014 Engine text");
    EXPECT_TRUE(shows_failure_page(failure));
  }
  // A response the engine would not show leaves the page as it was.
  EXPECT_FALSE(shows_failure_page(
      LoadFailure{"https://a.example/", LoadFailureKind::NotShown, "", 0, {}, ""}));
}

TEST(FailurePage, WhatOnlyTheUserCanMendIsNotTriedAgainByItself) {
  struct Case {
    LoadFailureKind kind;
    bool by_itself;
  };
  const std::array<Case, 7> cases{{
      {LoadFailureKind::Refused, true},
      {LoadFailureKind::Certificate, true},
      {LoadFailureKind::ProxyUnreachable, true},
      {LoadFailureKind::ProxyLoginMissing, false},
      {LoadFailureKind::ProxyLoginRefused, false},
      {LoadFailureKind::ClientCertificateMissing, false},
      {LoadFailureKind::ClientCertificateRefused, false},
  }};
  for (const auto& c : cases) {
    const LoadFailure failure{"https://panel.example/", c.kind, "", 0, {}, "proxy.corp:3128"};
    EXPECT_EQ(tries_again_by_itself(failure), c.by_itself) << static_cast<int>(c.kind);
    // Without a try of its own the page counts down to nothing; trying now is still offered.
    const std::string html = failure_page_html(
        failure,
        c.by_itself ? std::optional<std::chrono::milliseconds>(std::chrono::seconds(2))
                    : std::nullopt,
        std::nullopt);
    EXPECT_EQ(count(html, "id=\"next-try\""), c.by_itself ? 1u : 0u);
    EXPECT_EQ(count(html, "id=\"try-now\""), 1u);
  }
}

TEST(FailurePage, ACertificateFailureNamesTheProblemsAndOffersNoWayOn) {
  LoadFailure failure{"https://panel.example/", LoadFailureKind::Certificate, "", 0, {}, ""};
  failure.certificate.unknown_authority = true;
  failure.certificate.expired = true;
  const FailureWords words = describe_failure(failure);
  EXPECT_THAT(words.reason,
              HasSubstr("its certificate cannot be trusted: it is signed by an authority this "
                        "computer does not trust and it has expired."));
  EXPECT_THAT(words.advice, HasSubstr("Tell your administrator that panel.example presents"));
  EXPECT_THAT(words.advice, HasSubstr("no way to go on"));
  // A failed secure connection with no verdict on the certificate says so.
  failure.certificate = {};
  EXPECT_THAT(describe_failure(failure).reason,
              HasSubstr("because the secure connection could not be set up."));
  // The one control is trying again, which checks the certificate again.
  const std::string html = failure_page_html(failure, std::chrono::seconds(4), std::nullopt);
  EXPECT_EQ(count(html, "<button"), 1u);
  EXPECT_EQ(count(html, "<a "), 0u);
  EXPECT_EQ(count(html, "<input"), 0u);
}

TEST(FailurePage, CountsDownFromTheShellsNextTryAndTriesTheFailedUrlNow) {
  const LoadFailure failure{
      "http://127.0.0.1:27633/login", LoadFailureKind::Refused, "", 0, {}, ""};
  struct Case {
    std::chrono::milliseconds wait;
    std::string shown;
  };
  for (const auto& c : std::array<Case, 3>{{{std::chrono::milliseconds(8000), "8"},
                                            {std::chrono::milliseconds(1500), "2"},
                                            {std::chrono::milliseconds(30000), "30"}}}) {
    const std::string html = failure_page_html(failure, c.wait, std::nullopt);
    EXPECT_THAT(
        html, HasSubstr("data-seconds=\"" + c.shown + "\">Trying again in " + c.shown + " s</p>"));
  }
  const std::string html = failure_page_html(failure, std::chrono::seconds(2), std::nullopt);
  // The button is focused at once, so Enter or Space tries now.
  EXPECT_THAT(html, HasSubstr("<button id=\"try-now\" type=\"button\" autofocus "
                              "data-url=\"http://127.0.0.1:27633/login\">Try now</button>"));
  EXPECT_THAT(element_text(html, "script"), HasSubstr("location.replace("));
}

TEST(FailurePage, NothingFromOutsideTheShellIsWrittenUnescaped) {
  const std::string hostile = "\"><script>alert('x')</script><img src=x onerror=alert(1)>&amp;";
  const LoadFailure failure{"https://evil.example/" + hostile,
                            LoadFailureKind::Other,
                            "Engine says " + hostile,
                            0,
                            {},
                            ""};
  const std::string html = failure_page_html(failure, std::chrono::seconds(2), std::nullopt);
  EXPECT_THAT(html, Not(HasSubstr("<img")));
  EXPECT_THAT(html, Not(HasSubstr("alert('x')")));
  EXPECT_THAT(html, Not(HasSubstr("\"><")));
  EXPECT_EQ(count(html, "<script"), 1u);  // the page's own
  const std::string escaped =
      "&quot;&gt;&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt;&lt;img src=x "
      "onerror=alert(1)&gt;&amp;amp;";
  // The button's URL; the reason, which names the whole URL when it has no host to name; and
  // the detail's URL and engine text.
  EXPECT_EQ(count(html, escaped), 4u);
  EXPECT_EQ(escape_html("a<b>&\"c'"), "a&lt;b&gt;&amp;&quot;c&#39;");
}

TEST(FailurePage, ItsPolicyAdmitsItsOwnStyleAndScriptOnly) {
  const LoadFailure failure{"https://panel.example/", LoadFailureKind::Refused, "", 0, {}, ""};
  const std::string html =
      failure_page_html(failure, std::chrono::seconds(2), Color{7, 17, 31, 255});
  std::smatch policy;
  ASSERT_TRUE(std::regex_search(
      html, policy,
      std::regex("<meta http-equiv=\"Content-Security-Policy\" content=\"([^\"]*)\">")));
  EXPECT_EQ(policy[1].str(), "default-src 'none'; style-src " +
                                 sha256_source(element_text(html, "style")) + "; script-src " +
                                 sha256_source(element_text(html, "script")));
  EXPECT_EQ(count(html, "<style"), 1u);
  EXPECT_EQ(count(html, " style="), 0u);  // inline style attributes would be refused
}

}  // namespace
}  // namespace vantorel::testing
