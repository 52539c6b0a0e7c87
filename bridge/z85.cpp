/*
 * Converts binary data to printable text and back, four bytes to five characters at a time. The
 * order of the alphabet gives each character its digit value, and the reverse table for decoding
 * is built from it at compile time, so the two directions cannot disagree. Both functions check
 * the length before they allocate, and an empty input gives an empty output.
 */
#include "bridge/z85.hpp"

#include <array>

namespace vantorel {
namespace {

constexpr std::string_view kAlphabet =
    "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ.-:+=^!/*?&<>()[]{}@%$#";
static_assert(kAlphabet.size() == 85);

// Character -> digit, or -1 for characters outside the alphabet.
constexpr std::array<int, 256> make_digits() {
  std::array<int, 256> digits{};
  // Zero is a real digit, that of '0', so characters outside the alphabet need another mark.
  for (auto& d : digits)
    d = -1;
  for (std::size_t i = 0; i < kAlphabet.size(); ++i) {
    digits[static_cast<unsigned char>(kAlphabet[i])] = static_cast<int>(i);
  }
  return digits;
}
constexpr std::array<int, 256> kDigits = make_digits();

}  // namespace

Result<std::string> z85_encode(std::span<const std::uint8_t> bytes) {
  if (bytes.size() % 4 != 0) {
    return fail("Z85 input length must be a multiple of 4, got " + std::to_string(bytes.size()));
  }
  std::string text;
  text.reserve(bytes.size() / 4 * 5);
  for (std::size_t i = 0; i < bytes.size(); i += 4) {
    // Each group is a big-endian 32-bit number written as five base-85 digits, most
    // significant first.
    std::uint32_t value = (std::uint32_t{bytes[i]} << 24) | (std::uint32_t{bytes[i + 1]} << 16) |
                          (std::uint32_t{bytes[i + 2]} << 8) | std::uint32_t{bytes[i + 3]};
    char group[5];
    // The remainder is the lowest digit, so the group fills from its end: the bytes 0, 0, 0, 86
    // make 86 = 1 * 85 + 1 and the text "00011".
    for (int k = 4; k >= 0; --k) {
      group[k] = kAlphabet[value % 85];
      value /= 85;
    }
    text.append(group, 5);
  }
  return text;
}

Result<std::vector<std::uint8_t>> z85_decode(std::string_view text) {
  if (text.size() % 5 != 0) {
    return fail("Z85 text length must be a multiple of 5, got " + std::to_string(text.size()));
  }
  std::vector<std::uint8_t> bytes;
  bytes.reserve(text.size() / 5 * 4);
  for (std::size_t i = 0; i < text.size(); i += 5) {
    // Accumulate in 64 bits: "#####" and the like exceed 2^32 and must be refused, not wrapped.
    std::uint64_t value = 0;
    for (std::size_t k = 0; k < 5; ++k) {
      // char may be signed; without the cast a byte from 0x80 up could index before the table.
      const int digit = kDigits[static_cast<unsigned char>(text[i + k])];
      if (digit < 0) {
        return fail("invalid Z85 character at offset " + std::to_string(i + k));
      }
      value = value * 85 + static_cast<std::uint64_t>(digit);
    }
    // Five digits reach 85^5 - 1 = 4437053124, past the 32-bit maximum of 4294967295.
    if (value > 0xFFFFFFFFu) {
      return fail("Z85 group at offset " + std::to_string(i) + " exceeds 32 bits");
    }
    bytes.push_back(static_cast<std::uint8_t>(value >> 24));
    bytes.push_back(static_cast<std::uint8_t>(value >> 16));
    bytes.push_back(static_cast<std::uint8_t>(value >> 8));
    bytes.push_back(static_cast<std::uint8_t>(value));
  }
  return bytes;
}

}  // namespace vantorel
