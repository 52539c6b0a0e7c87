// The built-in files, fixed at build time and read-only at run time. Values are kept
// Brotli-compressed and decompressed on every get().
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "content/compiled_assets.hpp"

namespace vantorel {

class AssetStore {
 public:
  explicit AssetStore(std::span<const CompressedAsset> entries);

  // The decompressed bytes stored under the key, or nothing when the key is absent or its
  // value does not decode.
  std::optional<std::string> get(std::string_view key) const;

  std::span<const CompressedAsset> entries() const { return entries_; }

  // Content-security-policy hash sources for an HTML key: the global list, then the key's own.
  // Both lists are empty in this product.
  std::vector<std::string> policy_hashes(std::string_view html_key) const;

 private:
  std::span<const CompressedAsset> entries_;  // sorted by key
};

}  // namespace vantorel
