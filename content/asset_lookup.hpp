// Finding the file for an app-scheme path: the name the path spells, the fallbacks that make
// every unknown path answer with the built-in page, and the type the file is served with.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "content/asset_store.hpp"

namespace vantorel {

struct Asset {
  std::string bytes;
  std::string mime_type;
  // The Content-Security-Policy header to send with it. This product configures no policy,
  // so it is always absent.
  std::optional<std::string> csp;
};

// The asset for a path of an app-scheme URL (the part after "vantorel://localhost", possibly
// empty). Looks up the name itself, then name.html, then name/index.html, then /index.html;
// fails with "asset not found: {name}" only when none of them can be read.
Result<Asset> get_asset(const AssetStore& store, std::string_view path);

}  // namespace vantorel
