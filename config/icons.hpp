// The icons compiled into the program.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "config/rgba_image.hpp"

namespace vantorel {

inline constexpr int kDefaultWindowIconSize = 32;

// The default window icon (icons/32x32.png) as 32 x 32 pixels of straight 8-bit RGBA, row by
// row from the top: 4,096 bytes.
std::span<const std::uint8_t, 4096> default_window_icon_rgba();

// The application icon. This application sets none of its own at run time, so it is absent.
std::optional<RgbaImage> application_icon();

}  // namespace vantorel
