#include "config/window_settings.hpp"

#include "base/absolute_uri.hpp"

namespace vantorel {

WebviewUrl classify_webview_url(const std::string& text) {
  auto parsed = parse_absolute_uri(text);
  // Whatever does not parse as an absolute URL is a path into the asset store.
  if (!parsed)
    return AppPath{text};
  // The text is kept as given: an external URL is loaded unchanged.
  if (parsed->scheme == "http" || parsed->scheme == "https")
    return ExternalUrl{text};
  return CustomSchemeUrl{text};
}

}  // namespace vantorel
