// Absolute URLs, read the way the web engine reads the URLs it loads and reports. One rule serves
// every place that asks: the panel URL (when the product is built and again at start-up), page
// loads, window origins and the window settings' text form.
#pragma once

#include <optional>
#include <string>

#include "base/result.hpp"

namespace vantorel {

struct AbsoluteUri {
  std::string scheme;               // lower case, without ":"
  std::optional<std::string> host;  // as written; absent for URLs such as "mailto:a@b"
  int port = -1;                    // -1 when the URL names none
  std::string text;                 // the URL exactly as given, never rewritten
};

// Parses an absolute URL (a scheme, ":" and the rest). Percent signs and bytes that are not
// UTF-8 are kept as they stand, as the engine keeps them ("https://h/100%", "?q=%FF"). Refused,
// with a reason: relative references, empty texts, malformed authorities, and texts that the
// engine would have to clean before loading (white space or control characters anywhere), since
// such a text would not be loaded byte for byte.
Result<AbsoluteUri> parse_absolute_uri(const std::string& text);

}  // namespace vantorel
