/*
 * Converts between encoded picture bytes, plain RGBA and pixbufs. decode_image feeds the whole
 * input to a loader, whose size-prepared signal can refuse the picture through a flag on the
 * caller's stack; the outcome is judged only once the loader is closed. The accepted picture is
 * then brought to four channels and copied row by row. pixbuf_from goes the other way.
 */
#include "desktop_gtk/images.hpp"

#include <cstring>
#include <string>

namespace vantorel::gtk {
namespace {

// Refuses a picture whose declared size is too large before any pixel memory is taken: the
// loaders give up on a picture asked to be scaled to nothing.
void on_size_prepared(GdkPixbufLoader* loader, gint width, gint height, gpointer refused) noexcept {
  // Widening both factors first keeps the product from overflowing int. A picture of 8192 by 8192
  // is 67108864 pixels, exactly the limit, and passes; 8193 by 8192 is refused.
  const auto pixels = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
  if (pixels > kMaxDecodedPixels) {
    *static_cast<bool*>(refused) = true;
    gdk_pixbuf_loader_set_size(loader, 0, 0);
  }
}

}  // namespace

Result<RgbaImage> decode_image(std::string_view encoded) {
  if (encoded.empty())
    return fail("the image is empty");
  auto loader = GObjectPtr<GdkPixbufLoader>::adopt(gdk_pixbuf_loader_new());
  bool too_large = false;
  g_signal_connect(loader.get(), "size-prepared", G_CALLBACK(on_size_prepared), &too_large);
  GError* raw_error = nullptr;
  const bool written = gdk_pixbuf_loader_write(
      loader.get(), reinterpret_cast<const guchar*>(encoded.data()), encoded.size(), &raw_error);
  GErrorPtr write_error(raw_error);
  // write_error owns the first error by now. Without this reset, a failed write would leave the
  // same pointer for close_error to free a second time.
  raw_error = nullptr;
  // Closing finishes the picture, and must happen even after a failed write.
  const bool closed = gdk_pixbuf_loader_close(loader.get(), written ? &raw_error : nullptr);
  GErrorPtr close_error(raw_error);
  // Tested before the general failure, because a refused picture can also make the loader fail,
  // and its message would hide the real reason.
  if (too_large) {
    return fail("the image is larger than " + std::to_string(kMaxDecodedPixels) +
                " pixels and is not decoded");
  }
  if (!written || !closed) {
    const GError* error = write_error ? write_error.get() : close_error.get();
    return fail(std::string("the image cannot be decoded: ") +
                (error != nullptr ? error->message : "unknown format"));
  }
  GdkPixbuf* decoded = gdk_pixbuf_loader_get_pixbuf(loader.get());  // owned by the loader
  if (decoded == nullptr)
    return fail("the image cannot be decoded: it holds no picture");

  // gdk-pixbuf keeps straight alpha, like RgbaImage; pictures without alpha get an opaque one.
  auto rgba = GObjectPtr<GdkPixbuf>::adopt(gdk_pixbuf_add_alpha(decoded, FALSE, 0, 0, 0));
  if (!rgba || gdk_pixbuf_get_bits_per_sample(rgba.get()) != 8)
    return fail("the image cannot be decoded: its pixels are not 8-bit");
  RgbaImage image;
  image.width = static_cast<std::uint32_t>(gdk_pixbuf_get_width(rgba.get()));
  image.height = static_cast<std::uint32_t>(gdk_pixbuf_get_height(rgba.get()));
  const std::size_t row = std::size_t{image.width} * 4;
  // The pixbuf may pad its rows, so the source advances by the stride and the target by the tight
  // row length; one copy of the whole block would shift the rows wherever the two differ.
  const auto stride = static_cast<std::size_t>(gdk_pixbuf_get_rowstride(rgba.get()));
  const guchar* source = gdk_pixbuf_read_pixels(rgba.get());
  image.pixels.resize(row * image.height);
  for (std::uint32_t y = 0; y < image.height; ++y)
    std::memcpy(image.pixels.data() + (y * row), source + (y * stride), row);
  return image;
}

GObjectPtr<GdkPixbuf> pixbuf_from(const RgbaImage& image) {
  const std::size_t row = std::size_t{image.width} * 4;
  // A 2 by 3 image must hold 2 * 4 * 3 = 24 bytes; with fewer, the pixbuf would read past the end.
  if (image.width == 0 || image.height == 0 || image.pixels.size() != row * image.height)
    return {};
  GBytes* bytes = g_bytes_new(image.pixels.data(), image.pixels.size());
  auto pixbuf = GObjectPtr<GdkPixbuf>::adopt(
      gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(image.width),
                                static_cast<int>(image.height), static_cast<int>(row)));
  g_bytes_unref(bytes);
  return pixbuf;
}

}  // namespace vantorel::gtk
