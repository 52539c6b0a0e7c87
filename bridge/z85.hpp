// Z85 (ZeroMQ RFC 32): printable text for binary data, five characters for every four bytes.
// The invoke key is the Z85 form of 16 random bytes.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"

namespace vantorel {

// Encodes the bytes; their count must be a multiple of 4.
Result<std::string> z85_encode(std::span<const std::uint8_t> bytes);

// Decodes a Z85 text; its length must be a multiple of 5 and every character must belong to the
// alphabet.
Result<std::vector<std::uint8_t>> z85_decode(std::string_view text);

}  // namespace vantorel
