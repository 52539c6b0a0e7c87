// The invoke key: a per-run token that every command request must carry. It is the Z85 form of
// 16 bytes from the operating system's random source, 20 characters, kept in memory only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "base/result.hpp"

namespace vantorel {

inline constexpr std::size_t kInvokeKeyBytes = 16;
inline constexpr std::size_t kInvokeKeyLength = 20;

// Fills the whole buffer with random bytes, or fails. Start-up takes one so that tests can
// replace the operating system's source.
using RandomSource = std::function<Result<void>(std::span<std::uint8_t> buffer)>;

// The operating system's source (getrandom), retried on interruption until the buffer is full.
Result<void> system_random(std::span<std::uint8_t> buffer);

Result<std::string> make_invoke_key(const RandomSource& random);

}  // namespace vantorel
