// The icons compiled into the program.
#pragma once

#include <cstdint>
#include <span>

namespace vantorel {

inline constexpr int kDefaultWindowIconSize = 32;

// The default window icon (icons/32x32.png) as 32 x 32 pixels of straight 8-bit RGBA, row by
// row from the top: 4,096 bytes.
std::span<const std::uint8_t, 4096> default_window_icon_rgba();

}  // namespace vantorel
