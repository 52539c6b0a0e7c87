#include "config/icons.hpp"

namespace vantorel {
namespace generated {
// Decoded from icons/32x32.png while the program is built (tools/decode_icon.py).
extern const std::uint8_t kDefaultWindowIconRgba[4096];
}  // namespace generated

static_assert(kDefaultWindowIconSize * kDefaultWindowIconSize * 4 == 4096);

std::span<const std::uint8_t, 4096> default_window_icon_rgba() {
  return std::span<const std::uint8_t, 4096>(generated::kDefaultWindowIconRgba);
}

std::optional<RgbaImage> application_icon() {
  return std::nullopt;
}

}  // namespace vantorel
