// A picture as plain pixels: what image commands hold and what menus show as icons.
#pragma once

#include <cstdint>
#include <string>

namespace vantorel {

// Straight (not premultiplied) 8-bit RGBA, row by row from the top: width * height * 4 bytes.
struct RgbaImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::string pixels;
  bool operator==(const RgbaImage&) const = default;
};

}  // namespace vantorel
