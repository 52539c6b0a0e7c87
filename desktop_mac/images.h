// Pictures on AppKit: encoded files become plain RGBA through NSBitmapImageRep, and plain RGBA
// becomes the NSImage menus show.
#pragma once

#import <AppKit/AppKit.h>

#include <cstdint>
#include <string_view>

#include "base/result.hpp"
#include "config/rgba_image.hpp"

namespace vantorel::mac {

// The largest picture decoded, in pixels: a quarter of a gigabyte of RGBA.
inline constexpr std::uint64_t kMaxDecodedPixels = 64ULL * 1024 * 1024;

// Decodes any format ImageIO reads. Callable from any thread.
Result<RgbaImage> decode_image(std::string_view encoded);

// An image holding a copy of the pixels; nil when the image holds no picture.
NSImage* ns_image(const RgbaImage& image);

}  // namespace vantorel::mac
