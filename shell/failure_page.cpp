/*
 * Turns a failed page load into a self-contained HTML page that says in plain words what went
 * wrong and what to do. failure_page_html drives it: describe_failure picks the wording by failure
 * kind, the contrast functions pick text colours for the ground, and the style and script are
 * hashed for the content security policy and placed inline. The wording stays plain text until
 * failure_page_html escapes it. That function asks neither shows_failure_page nor
 * tries_again_by_itself, so whether a page is due and whether to pass retry_in is for the caller
 * to settle.
 */
#include "shell/failure_page.hpp"

#include <glib.h>

#include <array>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/origin.hpp"
#include "shell/contrast.hpp"
#include "shell/failure_page_sources.hpp"

namespace vantorel {
namespace {

using desktop::LoadFailureKind;

std::string host_of(const std::string& url) {
  const auto origin = origin_of(url);
  if (origin && origin->host && !origin->host->empty())
    return *origin->host;
  return url;
}

// "host:port" of the page's server, as the certificate chooser names it.
std::string server_of(const desktop::LoadFailure& failure) {
  const auto origin = origin_of(failure.url);
  // Like host_of, this falls back to the whole URL when there is no host, so the sentence built
  // around it still names something.
  if (!origin || !origin->host || origin->host->empty())
    return failure.url;
  return *origin->host + ":" + std::to_string(origin->port);
}

// " host:port" of the proxy the page went through, to follow "The proxy"; empty if unknown.
std::string proxy_of(const desktop::LoadFailure& failure) {
  return failure.proxy.empty() ? std::string() : " " + failure.proxy;
}

// "a", "a and b", "a, b and c".
std::string joined(const std::vector<std::string>& parts) {
  std::string text;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0)
      text += i + 1 == parts.size() ? " and " : ", ";
    text += parts[i];
  }
  return text;
}

// Each part is a clause without a full stop, since describe_failure ends the sentence. With
// wrong_host and expired set, the result reads "its certificate cannot be trusted: it was made out
// for another server and it has expired".
std::string certificate_problems(const desktop::CertificateProblems& problems) {
  std::vector<std::string> parts;
  if (problems.unknown_authority)
    parts.emplace_back("it is signed by an authority this computer does not trust");
  if (problems.wrong_host)
    parts.emplace_back("it was made out for another server");
  if (problems.expired)
    parts.emplace_back("it has expired");
  if (problems.not_yet_valid)
    parts.emplace_back("it is not valid yet (or this computer's clock is wrong)");
  if (problems.revoked)
    parts.emplace_back("it has been revoked");
  if (problems.insecure)
    parts.emplace_back("it relies on an algorithm that is no longer safe");
  // With no flag set there is no known fault to name, so the certificate is not blamed.
  if (parts.empty())
    return "the secure connection could not be set up";
  return "its certificate cannot be trusted: " + joined(parts);
}

std::string hex_colour(Color c) {
  // Room for seven characters and the terminating zero; alpha is left out. Red 255, green 128,
  // blue 0 gives "#ff8000".
  std::array<char, 8> text{};
  std::snprintf(text.data(), text.size(), "#%02x%02x%02x", c.red, c.green, c.blue);
  return text.data();
}

// The value of a content security policy's hash source for an inline element's text.
std::string csp_hash(const std::string& text) {
  GChecksum* checksum = g_checksum_new(G_CHECKSUM_SHA256);
  g_checksum_update(checksum, reinterpret_cast<const guchar*>(text.data()),
                    static_cast<gssize>(text.size()));
  std::array<guint8, 32> digest{};
  // GLib reads length as the room in the buffer and sets it to the bytes written, 32 for SHA-256,
  // which become 44 characters of base64.
  gsize length = digest.size();
  g_checksum_get_digest(checksum, digest.data(), &length);
  g_checksum_free(checksum);
  gchar* encoded = g_base64_encode(digest.data(), length);  // caller frees
  std::string source = std::string("'sha256-") + encoded + "'";
  g_free(encoded);
  return source;
}

// Replaces every __RENDER_NAME__ token of the style by the colour named NAME. The colours are
// the shell's own, written as hexadecimal, so none of them holds a token.
std::string render_style(std::string_view style, Color ground, Color ink, Color quiet) {
  const std::array<std::pair<std::string_view, std::string>, 3> values{{
      {"__RENDER_GROUND__", hex_colour(ground)},
      {"__RENDER_INK__", hex_colour(ink)},
      {"__RENDER_QUIET_INK__", hex_colour(quiet)},
  }};
  std::string out(style);
  for (const auto& [token, value] : values) {
    for (auto at = out.find(token); at != std::string::npos;
         at = out.find(token, at + value.size()))
      out.replace(at, token.size(), value);
  }
  return out;
}

}  // namespace

bool shows_failure_page(const desktop::LoadFailure& failure) {
  // NotShown is the only kind without a page, though describe_failure still has general words for
  // it.
  return failure.kind != LoadFailureKind::NotShown;
}

bool tries_again_by_itself(const desktop::LoadFailure& failure) {
  switch (failure.kind) {
    // These four failures need something from the user, a login or a certificate, so the same load
    // is not repeated unasked. A kind added later falls to the default and is retried.
    case LoadFailureKind::ProxyLoginMissing:
    case LoadFailureKind::ProxyLoginRefused:
    case LoadFailureKind::ClientCertificateMissing:
    case LoadFailureKind::ClientCertificateRefused:
      return false;
    default:
      return true;
  }
}

FailureWords describe_failure(const desktop::LoadFailure& failure) {
  const std::string host = host_of(failure.url);
  FailureWords words;
  // Title and advice start with defaults that a case replaces where they do not fit. The reason
  // has no default, so a kind without a case would leave it empty. The default advice promises a
  // retry, so a kind for which tries_again_by_itself says no must set its own.
  words.title = "Can't reach Vantorel";
  words.advice = "Vantorel tries again by itself.";
  switch (failure.kind) {
    case LoadFailureKind::Offline:
      words.reason = "This computer cannot reach the network.";
      words.advice =
          "Check that it is connected. Vantorel tries again as soon as the network is "
          "back.";
      break;
    case LoadFailureKind::HostNotFound:
      words.reason = "The server " + host + " could not be found.";
      words.advice =
          "Check this computer's internet connection. If it works, the server's name "
          "may be wrong: tell your administrator.";
      break;
    case LoadFailureKind::Refused:
      words.reason = "The server " + host +
                     " refused the connection. It may be down or "
                     "restarting.";
      break;
    case LoadFailureKind::Reset:
      words.reason = "The connection to " + host + " broke off before the panel arrived.";
      break;
    case LoadFailureKind::TimedOut:
      words.reason = "The server " + host + " took too long to answer.";
      break;
    case LoadFailureKind::Certificate:
      words.title = "The connection is not secure";
      words.reason = "Vantorel did not connect to " + host + ", because " +
                     certificate_problems(failure.certificate) + ".";
      words.advice =
          "There is no way to go on: someone may be posing as the server. Tell your "
          "administrator that " +
          host +
          " presents a certificate this computer does not accept, with the details "
          "below.";
      break;
    case LoadFailureKind::HttpStatus:
      words.reason = "The server " + host + " answered with an error (status " +
                     std::to_string(failure.http_status) + ") and no page.";
      break;
    case LoadFailureKind::ProxyUnreachable:
      words.reason = "The proxy server" + proxy_of(failure) +
                     " cannot be reached, so Vantorel cannot reach " + host + " through it.";
      words.advice =
          "Check that this computer is connected. If it is, the proxy may be down, or the "
          "proxy settings may be wrong: ask your administrator. Vantorel tries again by itself.";
      break;
    case LoadFailureKind::ProxyLoginMissing:
      words.title = "The proxy asks for a login";
      words.reason = "The proxy" + proxy_of(failure) + " asks for a login before it lets " +
                     "Vantorel through to " + host + ", and none was given.";
      words.advice =
          "Try again and enter the login for the proxy. If you do not know it, ask your "
          "administrator.";
      break;
    case LoadFailureKind::ProxyLoginRefused:
      words.title = "The proxy asks for a login";
      words.reason = "The proxy" + proxy_of(failure) + " did not accept the login, so " +
                     "Vantorel cannot reach " + host + " through it.";
      words.advice =
          "Try again with the right user name and password for the proxy. If you do not know "
          "them, ask your administrator.";
      break;
    case LoadFailureKind::ClientCertificateMissing:
      words.title = "A certificate is needed";
      words.reason = "The server " + server_of(failure) +
                     " asks for a certificate that says who you are, and none was given.";
      words.advice =
          "Try again and choose your certificate, or insert the smart card that holds it. If you "
          "have none, ask your administrator for one.";
      break;
    case LoadFailureKind::ClientCertificateRefused:
      words.title = "A certificate is needed";
      words.reason = "The server " + server_of(failure) +
                     " did not accept the certificate that was given to say who you are.";
      words.advice =
          "Try again and choose another certificate. If none is accepted, ask your administrator "
          "which certificate this server takes.";
      break;
    case LoadFailureKind::NotShown:
    case LoadFailureKind::Other:
      words.reason = "The panel could not be loaded from " + host + ".";
      break;
  }
  // The URL is given in full here, while the reason normally names just the host or server.
  // Without a message the dash is left out as well.
  words.detail = failure.url;
  if (!failure.message.empty())
    words.detail += " \u2014 " + failure.message;
  return words;
}

// Covers element text and attribute values in either kind of quotes. The input is read one
// character at a time and the result never read back, so an ampersand just written is not escaped
// again. Text that is already escaped would be escaped twice. The bytes of multi-byte UTF-8
// characters fall to the default and pass unchanged.
std::string escape_html(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&':
        escaped += "&amp;";
        break;
      case '<':
        escaped += "&lt;";
        break;
      case '>':
        escaped += "&gt;";
        break;
      case '"':
        escaped += "&quot;";
        break;
      case '\'':
        escaped += "&#39;";
        break;
      default:
        escaped += c;
    }
  }
  return escaped;
}

std::string failure_page_html(const desktop::LoadFailure& failure,
                              std::optional<std::chrono::milliseconds> retry_in,
                              std::optional<Color> ground) {
  const FailureWords words = describe_failure(failure);
  Color page = ground.value_or(Color{255, 255, 255, 255});
  // The contrast functions and hex_colour ignore alpha, so the page is treated as opaque whatever
  // ground came in.
  page.alpha = 255;
  const Color ink = readable_ink(page);
  // readable_ink reaches at least 4.58:1, so the ink that quieter_ink starts from already meets
  // the floor of 4.5. On a white ground the ink is black and the quiet ink becomes #737373.
  const Color quiet = quieter_ink(ink, page, 4.5);

  // The page's style and script (shell/failure_page/) each start on a line of their own inside
  // their elements; the policy's hashes cover that first line break too. The style leaves
  // the window buttons' corner, the top left 80 x 28 points, free: the text starts well below
  // it.
  const std::string style = "\n" + render_style(failure_page_sources::kStyle, page, ink, quiet);
  const std::string script = "\n" + std::string(failure_page_sources::kScript);

  std::string html;
  html += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n";
  // The hashes are taken over the very strings inserted below, after the colours are filled in;
  // one extra space inside either element would make the browser refuse it. The policy has to
  // stand before the style and script, because a policy in a meta element does not cover what
  // precedes it.
  html += "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src " +
          csp_hash(style) + "; script-src " + csp_hash(script) + "\">\n";
  html += "<title>" + escape_html(words.title) + "</title>\n";
  // Style and script go in unescaped, since HTML does not decode entities inside these elements
  // and escaping could change the hashed text. Neither source may therefore contain its own
  // closing tag.
  html += "<style>" + style + "</style>\n</head>\n<body>\n<main>\n";
  html += "<h1>" + escape_html(words.title) + "</h1>\n";
  html += "<p class=\"reason\">" + escape_html(words.reason) + "</p>\n";
  html += "<p class=\"advice\">" + escape_html(words.advice) + "</p>\n";
  if (retry_in) {
    // Rounds up to whole seconds: 1500 ms gives (1500 + 999) / 1000 = 2, and 1 ms gives 1, so a
    // wait still to come is not shown as 0.
    const auto seconds = std::to_string((retry_in->count() + 999) / 1000);
    html += "<p id=\"next-try\" role=\"status\" aria-live=\"polite\" data-seconds=\"" + seconds +
            "\">Trying again in " + seconds + " s</p>\n";
  }
  // The browser undoes the escaping when it parses the attribute, so data-url yields the URL as it
  // was in the failure.
  html += "<button id=\"try-now\" type=\"button\" autofocus data-url=\"" +
          escape_html(failure.url) + "\">Try now</button>\n";
  html += "<p class=\"detail\">" + escape_html(words.detail) + "</p>\n";
  html += "</main>\n<script>" + script + "</script>\n</body>\n</html>\n";
  return html;
}

}  // namespace vantorel
