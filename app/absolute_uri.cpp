#include "app/absolute_uri.hpp"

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
struct CharFree {
  void operator()(char* text) const noexcept { g_free(text); }
};

}  // namespace

Result<AbsoluteUri> parse_absolute_uri(const std::string& text) {
  // A text with an embedded NUL would parse only up to it; it is not the URL it claims to be.
  if (text.find('\0') != std::string::npos)
    return fail("the URL contains a NUL character");
  GError* raw_error = nullptr;
  std::unique_ptr<GUri, UriUnref> uri(g_uri_parse(text.c_str(), G_URI_FLAGS_NONE, &raw_error));
  std::unique_ptr<GError, ErrorFree> error(raw_error);
  if (!uri)
    return fail(error ? error->message : "the URL does not parse");
  std::unique_ptr<char, CharFree> written(g_uri_to_string(uri.get()));
  return AbsoluteUri{g_uri_get_scheme(uri.get()), written.get()};
}

}  // namespace vantorel
