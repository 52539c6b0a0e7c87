// Absolute URLs as the settings see them: parsed once with GLib's URI parser, which gives the
// scheme (already in lower case) and the parsed form of the text.
#pragma once

#include <string>

#include "base/result.hpp"

namespace vantorel {

struct AbsoluteUri {
  std::string scheme;  // lower case, without ":"
  std::string text;    // the parsed URL written back as text
};

// Parses an absolute URL (a scheme, ":" and the rest). A relative reference, an empty text or a
// malformed URL is an error whose text is the parser's reason.
Result<AbsoluteUri> parse_absolute_uri(const std::string& text);

}  // namespace vantorel
