#include "base/origin.hpp"

#include <glib.h>

#include <algorithm>

namespace vantorel {
namespace {

std::string ascii_lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](char c) { return g_ascii_tolower(c); });
  return text;
}

bool is_special(std::string_view scheme) {
  return default_port(scheme) != -1 || scheme == "file";
}

// Whether a host, as the URL parser gives it (escapes decoded), can stand in an origin. The
// engine loads no URL whose host holds a character that no host may hold, such as
// "http://a%2Fb/", so such a URL has no origin. IPv6 literals keep their colons.
bool is_origin_host(const std::string& host) {
  const bool ip_literal =
      host.find(':') != std::string::npos && g_hostname_is_ip_address(host.c_str());
  return std::none_of(host.begin(), host.end(), [ip_literal](unsigned char c) {
    return c <= 0x20 || c == 0x7f || (c == ':' && !ip_literal) ||
           std::string_view("#%/<>?@[\\]^|").find(static_cast<char>(c)) != std::string_view::npos;
  });
}

}  // namespace

int default_port(std::string_view scheme) {
  if (scheme == "http" || scheme == "ws")
    return 80;
  if (scheme == "https" || scheme == "wss")
    return 443;
  if (scheme == "ftp")
    return 21;
  return -1;
}

bool Origin::operator==(const Origin& other) const {
  return scheme == other.scheme && port == other.port &&
         host.has_value() == other.host.has_value() &&
         (!host || ascii_lower(*host) == ascii_lower(*other.host));
}

std::optional<std::string> Origin::serialized() const {
  if (scheme == "data" || !host || host->empty() || !is_origin_host(*host))
    return std::nullopt;
  std::string host_text = is_special(scheme) ? ascii_lower(*host) : *host;
  if (host_text.find(':') != std::string::npos)
    host_text = "[" + host_text + "]";
  std::string text = scheme + "://" + host_text;
  if (port != -1 && port != default_port(scheme))
    text += ":" + std::to_string(port);
  return text;
}

Origin origin_of(const AbsoluteUri& uri) {
  return Origin{uri.scheme, uri.host, uri.port != -1 ? uri.port : default_port(uri.scheme)};
}

std::optional<Origin> origin_of(const std::string& url) {
  const auto uri = parse_absolute_uri(url);
  if (!uri)
    return std::nullopt;
  return origin_of(*uri);
}

bool same_origin(const std::string& a, const std::string& b) {
  const auto first = origin_of(a);
  const auto second = origin_of(b);
  return first && second && first->serialized() && *first == *second;
}

}  // namespace vantorel
