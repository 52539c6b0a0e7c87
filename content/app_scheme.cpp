#include "content/app_scheme.hpp"

#include <glib.h>

#include <algorithm>
#include <memory>
#include <string_view>
#include <utility>

#include "base/origin.hpp"
#include "content/asset_lookup.hpp"
#include "content/schemes.hpp"

namespace vantorel {
namespace {

// The path of an app-scheme URI: what follows the scheme's origin, after the query and the
// fragment are cut off. A URI for another host has no path of ours and so asks for the root.
std::string_view path_of(std::string_view uri) {
  uri = uri.substr(0, uri.find_first_of("?#"));
  const std::string_view origin = kAppSchemeOrigin;
  if (uri.size() > origin.size() && uri.starts_with(origin))
    return uri.substr(origin.size());
  return {};
}

}  // namespace

std::string window_origin(const std::string& first_url) {
  const auto origin = origin_of(first_url);
  return origin ? origin->serialized().value_or("null") : "null";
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
             desktop::SchemeRequest request, desktop::Responder respond) {
    // Decompressing and typing happen off the main thread, and the answer comes back to it
    // for the responder. The job owns copies of what it reads (the store is a view of the
    // compiled-in tables), since the pool never waits for it at exit.
    spawn([store, origin, request = std::move(request),
           respond = std::move(respond)]() mutable -> std::function<void()> {
      return [respond = std::move(respond),
              response = answer_app_request(store, origin, request)]() mutable {
        respond(std::move(response));
      };
    });
  };
}

}  // namespace vantorel
