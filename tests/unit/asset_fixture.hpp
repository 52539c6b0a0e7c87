// A small asset store built in the test: each file Brotli-compressed as the build packs it, or
// stored with raw bytes to stand for a value that does not decode.
#pragma once

#include <brotli/encode.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "content/asset_store.hpp"

namespace vantorel::testing {

inline std::string brotli_compress(const std::string& data) {
  std::string out(BrotliEncoderMaxCompressedSize(data.size()), '\0');
  std::size_t size = out.size();
  if (!BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC,
                             data.size(), reinterpret_cast<const std::uint8_t*>(data.data()), &size,
                             reinterpret_cast<std::uint8_t*>(out.data()))) {
    throw std::runtime_error("Brotli compression failed");
  }
  out.resize(size);
  return out;
}

class AssetFixture {
 public:
  enum class Encoding { Brotli, Raw };

  struct File {
    std::string key;
    std::string content;
    Encoding encoding = Encoding::Brotli;
  };

  explicit AssetFixture(std::vector<File> files) {
    std::sort(files.begin(), files.end(),
              [](const File& a, const File& b) { return a.key < b.key; });
    for (File& file : files) {
      keys_.push_back(std::move(file.key));
      blobs_.push_back(file.encoding == Encoding::Brotli ? brotli_compress(file.content)
                                                         : std::move(file.content));
      const std::string& blob = blobs_.back();
      entries_.push_back(CompressedAsset{
          keys_.back(), {reinterpret_cast<const unsigned char*>(blob.data()), blob.size()}});
    }
  }
  AssetFixture(const AssetFixture&) = delete;
  AssetFixture& operator=(const AssetFixture&) = delete;

  AssetStore store() const { return AssetStore(entries_); }

 private:
  // Deques keep the strings in place while the entries point into them.
  std::deque<std::string> keys_;
  std::deque<std::string> blobs_;
  std::vector<CompressedAsset> entries_;
};

}  // namespace vantorel::testing
