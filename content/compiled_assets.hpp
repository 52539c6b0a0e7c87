// The files of the front-end directory as the build packs them into the program: each one's key
// ("/" + its path relative to that directory) and its Brotli-compressed bytes.
#pragma once

#include <span>
#include <string_view>

namespace vantorel {

struct CompressedAsset {
  std::string_view key;
  std::span<const unsigned char> brotli;
};

// Provided by the build of each executable (tools/pack_assets.cpp writes it), sorted by key.
std::span<const CompressedAsset> compiled_assets();

}  // namespace vantorel
