// The class of a page's origin: the shell's own content, or remote content. Every grant of the
// permission table names one, and every request is classed before it is resolved. The shell's
// module in the web processes is built with this same file, so that it stops a request in the
// page's own process by the rule the shell judges it with, never by a copy of it.
#pragma once

#include <string>
#include <variant>

#include "desktop/origin_rules.hpp"

namespace vantorel {

// Pages the shell serves itself.
struct Local {
  bool operator==(const Local&) const = default;
};
// Any other page, with its URL.
struct Remote {
  std::string url;
  bool operator==(const Remote&) const = default;
};
using OriginClass = std::variant<Local, Remote>;

// What classing a page's origin needs besides the page URL.
using OriginRules = desktop::OriginRules;

// Local when the URL has the app scheme's own scheme and host, when it has the scheme, host and
// port of the base URL, or when its scheme is one of the custom schemes; remote otherwise (a URL
// that does not parse is remote too).
OriginClass class_origin(const std::string& page_url, const OriginRules& rules);

}  // namespace vantorel
