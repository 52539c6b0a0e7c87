// Z85, the invoke key's text form. The input is read both ways: as a text to decode, and (cut to
// a multiple of four bytes) as bytes to encode.
//
// Properties: a text that decodes encodes back to itself; bytes that encode decode back to
// themselves; five characters stand for every four bytes.
#include <span>
#include <string>
#include <vector>

#include "bridge/z85.hpp"
#include "fuzz_input.hpp"

using vantorel::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = vantorel::fuzz::as_text(data, size);
  const auto decoded = vantorel::z85_decode(text);
  require(!decoded || size % 5 == 0, "only whole groups of five characters decode");
  if (decoded) {
    require(decoded->size() == size / 5 * 4, "five characters decode to four bytes");
    const auto encoded = vantorel::z85_encode(*decoded);
    require(encoded.ok(), "decoded bytes encode");
    require(*encoded == text, "a text that decodes encodes back to itself");
  }

  const std::span<const std::uint8_t> bytes(data, size - size % 4);
  const auto encoded = vantorel::z85_encode(bytes);
  require(encoded.ok(), "any multiple of four bytes encodes");
  require(encoded->size() == bytes.size() / 4 * 5, "four bytes encode to five characters");
  const auto back = vantorel::z85_decode(*encoded);
  require(back.ok(), "an encoded text decodes");
  require(std::vector<std::uint8_t>(bytes.begin(), bytes.end()) == *back,
          "encoded bytes decode back to themselves");
  if (size % 4 != 0) {
    require(!vantorel::z85_encode(std::span<const std::uint8_t>(data, size)),
            "bytes that are no whole groups of four do not encode");
  }
  return 0;
}
