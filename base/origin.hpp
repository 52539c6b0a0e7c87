// The origin of a URL as the web engine reckons it: its scheme, host and port. One type serves
// every place that compares or writes origins: the classing of a page as the shell's own, the
// document a request came from, and the origin that the app scheme's answers allow.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/absolute_uri.hpp"

namespace vantorel {

struct Origin {
  std::string scheme;               // lower case
  std::optional<std::string> host;  // as the URL writes it; absent for URLs such as "mailto:a@b"
  int port = -1;  // the port the URL reaches: the one it names, else its scheme's default

  // The same scheme, the same host (ASCII case aside) and the same port.
  bool operator==(const Origin& other) const;

  // Written as the engine writes an Origin header: web schemes have lower-case hosts and drop
  // their default port, and IPv6 literals keep their brackets. None for an opaque origin (no
  // host, "data:", or a host that no origin can hold), which the engine writes "null".
  std::optional<std::string> serialized() const;
};

// The default port of the schemes whose origins browsers write without it; -1 for the others.
int default_port(std::string_view scheme);

Origin origin_of(const AbsoluteUri& uri);
// None when the URL does not parse.
std::optional<Origin> origin_of(const std::string& url);

// Whether both URLs parse and have the same origin, and it is not opaque.
bool same_origin(const std::string& a, const std::string& b);

}  // namespace vantorel
