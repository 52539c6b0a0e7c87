#include "content/app_scheme.hpp"

#include <glib.h>

#include <algorithm>
#include <memory>
#include <string_view>
#include <utility>

#include "base/absolute_uri.hpp"
#include "content/asset_lookup.hpp"
#include "content/schemes.hpp"

namespace vantorel {
namespace {

// The default ports of the schemes whose origins browsers write without them.
int default_port(std::string_view scheme) {
  if (scheme == "http" || scheme == "ws")
    return 80;
  if (scheme == "https" || scheme == "wss")
    return 443;
  if (scheme == "ftp")
    return 21;
  return -1;
}

bool is_special(std::string_view scheme) {
  return default_port(scheme) != -1 || scheme == "file";
}

// The path of an app-scheme URI: what follows the scheme's origin, after the query and the
// fragment are cut off. A URI for another host has no path of ours and so asks for the root.
std::string_view path_of(std::string_view uri) {
  uri = uri.substr(0, uri.find_first_of("?#"));
  const std::string_view origin = kAppSchemeOrigin;
  if (uri.size() > origin.size() && uri.starts_with(origin))
    return uri.substr(origin.size());
  return {};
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

std::string window_origin(const std::string& first_url) {
  auto uri = parse_absolute_uri(first_url);
  if (!uri || uri->scheme == "data" || uri->host.value_or("").empty() ||
      !is_origin_host(*uri->host))
    return "null";

  // Written as the page's engine writes the Origin header, so that the engine accepts the
  // Access-Control-Allow-Origin made from it: web schemes have lower-case hosts and drop their
  // default port, and IPv6 literals keep their brackets.
  std::string host_text = *uri->host;
  if (is_special(uri->scheme)) {
    g_autofree char* lower = g_ascii_strdown(host_text.c_str(), -1);
    host_text = lower;
  }
  if (host_text.find(':') != std::string::npos)
    host_text = "[" + host_text + "]";
  std::string origin = uri->scheme + "://" + host_text;
  if (uri->port != -1 && uri->port != default_port(uri->scheme))
    origin += ":" + std::to_string(uri->port);
  return origin;
}

desktop::SchemeResponse answer_app_request(const AssetStore& store,
                                           const std::string& window_origin,
                                           const desktop::SchemeRequest& request) {
  // The product configures no extra response headers, so the origin header comes first.
  desktop::SchemeResponse response;
  response.headers.emplace_back("Access-Control-Allow-Origin", window_origin);

  Result<Asset> asset = get_asset(store, path_of(request.uri));
  if (!asset) {
    return desktop::SchemeResponse{
        .status = 500,
        .headers = {{"Content-Type", "text/plain"}, {"Access-Control-Allow-Origin", window_origin}},
        .body = asset.error().message,
    };
  }
  response.status = 200;
  response.headers.emplace_back("Content-Type", std::move(asset->mime_type));
  if (asset->csp)
    response.headers.emplace_back("Content-Security-Policy", std::move(*asset->csp));
  response.body = std::move(asset->bytes);
  return response;
}

desktop::SchemeHandler make_app_scheme_handler(const AssetStore& store, std::string window_origin,
                                               Spawn spawn) {
  return [store, spawn = std::move(spawn), origin = std::move(window_origin)](
             const std::string& /*webview_label*/, desktop::SchemeRequest request,
             desktop::Responder respond) {
    // Decompressing and typing happen off the main thread; the desktop finishes the request on
    // its main thread when the responder is called. The job owns copies of what it reads (the
    // store is a view of the compiled-in tables), since the pool never waits for it at exit.
    spawn([store, origin, request = std::move(request), respond = std::move(respond)] {
      respond(answer_app_request(store, origin, request));
    });
  };
}

}  // namespace vantorel
