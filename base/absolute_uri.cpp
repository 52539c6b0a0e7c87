#include "base/absolute_uri.hpp"

#include <algorithm>
#include <memory>

#include <glib.h>

namespace vantorel {
namespace {

struct UriUnref {
  void operator()(GUri* uri) const noexcept { g_uri_unref(uri); }
};
struct ErrorFree {
  void operator()(GError* error) const noexcept { g_error_free(error); }
};

bool is_space_or_control(unsigned char c) {
  return c <= 0x20 || c == 0x7f;
}

}  // namespace

Result<AbsoluteUri> parse_absolute_uri(const std::string& text) {
  if (std::any_of(text.begin(), text.end(),
                  [](char c) { return is_space_or_control(static_cast<unsigned char>(c)); })) {
    return fail("the URL contains white space or a control character");
  }
  // Encoded: no component is decoded, so nothing is refused for its escapes. Relaxed: a lone
  // "%" stays as it is, as it does in the engine.
  GError* raw_error = nullptr;
  std::unique_ptr<GUri, UriUnref> uri(g_uri_parse(
      text.c_str(), static_cast<GUriFlags>(G_URI_FLAGS_ENCODED | G_URI_FLAGS_PARSE_RELAXED),
      &raw_error));
  std::unique_ptr<GError, ErrorFree> error(raw_error);
  if (!uri)
    return fail(error ? error->message : "the URL does not parse");

  AbsoluteUri parsed;
  parsed.scheme = g_uri_get_scheme(uri.get());
  if (const char* host = g_uri_get_host(uri.get()))
    parsed.host = host;
  if ((parsed.scheme == "http" || parsed.scheme == "https") && parsed.host.value_or("").empty())
    return fail("a web URL needs a host");
  parsed.port = g_uri_get_port(uri.get());
  parsed.text = text;
  return parsed;
}

}  // namespace vantorel
