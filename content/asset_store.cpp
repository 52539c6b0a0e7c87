#include "content/asset_store.hpp"

#include <brotli/decode.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>

namespace vantorel {
namespace {

// Content-security-policy hash sources, global and per HTML key. The build packs no inline
// scripts or styles that would need them, so both are empty; they stay here so that a policy
// configured later has a place to take its hashes from.
const std::vector<std::string> kGlobalPolicyHashes;
const std::map<std::string, std::vector<std::string>, std::less<>> kPagePolicyHashes;

struct DecoderDeleter {
  void operator()(BrotliDecoderState* state) const { BrotliDecoderDestroyInstance(state); }
};

// Decodes one complete Brotli stream. A stream that is malformed, truncated or followed by
// stray bytes is not a valid value, so the caller treats it as absent.
std::optional<std::string> brotli_decode(std::span<const unsigned char> compressed) {
  std::unique_ptr<BrotliDecoderState, DecoderDeleter> decoder(
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr));
  if (!decoder)
    return std::nullopt;

  std::string out;
  std::size_t available_in = compressed.size();
  const std::uint8_t* next_in = compressed.data();
  // Built-in pages are small; a few rounds of doubling cover them without a size header.
  std::size_t chunk = std::max<std::size_t>(4096, compressed.size() * 4);
  for (;;) {
    const std::size_t used = out.size();
    out.resize(used + chunk);
    std::size_t available_out = chunk;
    auto* next_out = reinterpret_cast<std::uint8_t*>(out.data() + used);
    const BrotliDecoderResult result = BrotliDecoderDecompressStream(
        decoder.get(), &available_in, &next_in, &available_out, &next_out, nullptr);
    out.resize(used + (chunk - available_out));
    switch (result) {
      case BROTLI_DECODER_RESULT_SUCCESS:
        if (available_in != 0)
          return std::nullopt;
        return out;
      case BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT:
        chunk *= 2;
        break;
      case BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT:  // the stream ends too early
      case BROTLI_DECODER_RESULT_ERROR:
        return std::nullopt;
    }
  }
}

}  // namespace

AssetStore::AssetStore(std::span<const CompressedAsset> entries) : entries_(entries) {}

std::optional<std::string> AssetStore::get(std::string_view key) const {
  // The packer writes the entries sorted by key, so an exact key is found by bisection.
  const auto it = std::lower_bound(
      entries_.begin(), entries_.end(), key,
      [](const CompressedAsset& entry, std::string_view k) { return entry.key < k; });
  if (it == entries_.end() || it->key != key)
    return std::nullopt;
  return brotli_decode(it->brotli);
}

std::vector<std::string> AssetStore::policy_hashes(std::string_view html_key) const {
  std::vector<std::string> hashes = kGlobalPolicyHashes;
  if (const auto page = kPagePolicyHashes.find(html_key); page != kPagePolicyHashes.end()) {
    hashes.insert(hashes.end(), page->second.begin(), page->second.end());
  }
  return hashes;
}

}  // namespace vantorel
