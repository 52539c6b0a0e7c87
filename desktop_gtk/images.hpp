// Pictures on GTK: encoded files become plain RGBA through gdk-pixbuf, and plain RGBA becomes
// the icons menus show.
#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <string_view>

#include "base/result.hpp"
#include "config/rgba_image.hpp"
#include "desktop_gtk/gobject_ptr.hpp"

namespace vantorel::gtk {

// The largest picture decoded, in pixels: a quarter of a gigabyte of RGBA.
inline constexpr std::uint64_t kMaxDecodedPixels = 64ULL * 1024 * 1024;

// Decodes any format gdk-pixbuf has a loader for. Callable from any thread.
Result<RgbaImage> decode_image(std::string_view encoded);

// A pixbuf holding a copy of the pixels; nullptr when the image holds no picture.
GObjectPtr<GdkPixbuf> pixbuf_from(const RgbaImage& image);

}  // namespace vantorel::gtk
