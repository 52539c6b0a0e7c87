/*
 * Sorts a page URL into local or remote by comparing its parsed origin with the app scheme, the
 * base URL and the custom schemes in turn. The first match makes it local; anything else stays
 * remote and carries its full URL.
 */
#include "bridge/origin_class.hpp"

#include <algorithm>
#include <cctype>

#include "base/origin.hpp"
#include "content/schemes.hpp"

namespace vantorel {
namespace {

std::string lower(std::string text) {
  // std::tolower is undefined for negative values, hence the unsigned char parameter.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

}  // namespace

OriginClass class_origin(const std::string& page_url, const OriginRules& rules) {
  const auto page = origin_of(page_url);
  if (!page)
    return Remote{page_url};

  // The app scheme's own scheme and host, on any port.
  static const Origin app_origin = origin_of(std::string(kAppSchemeOrigin)).value();
  // Giving the page the app origin's port leaves only scheme and host to differ.
  if (Origin{page->scheme, page->host, app_origin.port} == app_origin)
    return Local{};

  if (!rules.base_url.empty() && origin_of(rules.base_url) == page)
    return Local{};

  if (std::any_of(rules.custom_schemes.begin(), rules.custom_schemes.end(),
                  [&](const std::string& scheme) { return lower(scheme) == page->scheme; })) {
    return Local{};
  }
  return Remote{page_url};
}

}  // namespace vantorel
