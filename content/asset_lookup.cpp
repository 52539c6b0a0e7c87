#include "content/asset_lookup.hpp"

#include "base/log.hpp"
#include "content/mime.hpp"
#include "content/text_decoding.hpp"

namespace vantorel {
namespace {

// The store's key for a name: its keys all start with "/".
std::string key_of(std::string_view name) {
  if (name.starts_with('/'))
    return std::string(name);
  return "/" + std::string(name);
}

// The name a path spells: one trailing "/" dropped, percent-escapes decoded as UTF-8, the empty
// name standing for the index page, and one leading "/" dropped.
std::string name_of(std::string_view path) {
  if (path.ends_with('/'))
    path.remove_suffix(1);
  std::string name = utf8_lossy(percent_decode(path));
  if (name.empty())
    return "index.html";
  if (name.starts_with('/'))
    name.erase(0, 1);
  return name;
}

struct Found {
  std::string key;
  std::string bytes;
};

std::optional<Found> find(const AssetStore& store, const std::string& name) {
  const auto attempt = [&store](std::string key) -> std::optional<Found> {
    if (auto bytes = store.get(key))
      return Found{std::move(key), std::move(*bytes)};
    return std::nullopt;
  };
  if (auto found = attempt(key_of(name)))
    return found;
  log::debug("Asset `" + name + "` not found; fallback to " + name + ".html");
  if (auto found = attempt(key_of(name + ".html")))
    return found;
  log::debug("Asset `" + name + "` not found; fallback to " + name + "/index.html");
  if (auto found = attempt(key_of(name + "/index.html")))
    return found;
  log::debug("Asset `" + name + "` not found; fallback to index.html");
  return attempt("/index.html");
}

}  // namespace

Result<Asset> get_asset(const AssetStore& store, std::string_view path) {
  const std::string name = name_of(path);
  std::optional<Found> found = find(store, name);
  if (!found) {
    std::string message = "asset not found: " + name;
    log::error(message);
    return fail(std::move(message));
  }

  Asset asset;
  // Pages are text: bytes that are not valid UTF-8 are served with replacement characters, as
  // a browser would show them. With no content security policy configured there is nothing to
  // add to the page and no header to make.
  asset.bytes = found->key.ends_with(".html") ? utf8_lossy(found->bytes) : std::move(found->bytes);
  // Typed by the requested name, not the key found: a fallback page still sniffs as HTML.
  asset.mime_type = mime_type(asset.bytes, name);
  return asset;
}

}  // namespace vantorel
