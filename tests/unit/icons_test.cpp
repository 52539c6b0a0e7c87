// The compiled-in window icon against an independent decoder, and the bundle's icon files.
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "config/icons.hpp"

namespace vantorel {
namespace {

struct PixbufDeleter {
  void operator()(GdkPixbuf* pixbuf) const { g_object_unref(pixbuf); }
};
using Pixbuf = std::unique_ptr<GdkPixbuf, PixbufDeleter>;

Pixbuf load(const std::string& name) {
  const std::string path = std::string(VANTOREL_SOURCE_DIR) + "/icons/" + name;
  GError* error = nullptr;
  Pixbuf pixbuf(gdk_pixbuf_new_from_file(path.c_str(), &error));
  if (!pixbuf) {
    ADD_FAILURE() << path << ": " << (error ? error->message : "not loaded");
    if (error)
      g_error_free(error);
  }
  return pixbuf;
}

TEST(Icons, DefaultWindowIconIsThePixelsOf32x32Png) {
  Pixbuf pixbuf = load("32x32.png");
  ASSERT_TRUE(pixbuf);
  ASSERT_EQ(gdk_pixbuf_get_width(pixbuf.get()), 32);
  ASSERT_EQ(gdk_pixbuf_get_height(pixbuf.get()), 32);
  ASSERT_EQ(gdk_pixbuf_get_n_channels(pixbuf.get()), 4);
  ASSERT_EQ(gdk_pixbuf_get_bits_per_sample(pixbuf.get()), 8);

  auto icon = default_window_icon_rgba();
  const guchar* pixels = gdk_pixbuf_read_pixels(pixbuf.get());
  const int stride = gdk_pixbuf_get_rowstride(pixbuf.get());
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32 * 4; ++x) {
      ASSERT_EQ(icon[y * 32 * 4 + x], pixels[y * stride + x]) << "row " << y << ", byte " << x;
    }
  }
  // A picture, not an empty or uniform square: transparent corners and an opaque middle.
  EXPECT_EQ(icon[3], 0);
  EXPECT_EQ(icon[(16 * 32 + 16) * 4 + 3], 255);
}

TEST(Icons, EveryBundleFileLoadsAtItsSize) {
  struct Case {
    const char* name;
    int size;  // of the largest image the loader picks
  };
  // GdkPixbuf reads the largest ICNS image, and only the bitmap entries of an ICO, whose largest
  // is 48 x 48 (the 256 x 256 entry is PNG-coded).
  const Case cases[] = {{"32x32.png", 32},
                        {"128x128.png", 128},
                        {"128x128@2x.png", 256},
                        {"icon.icns", 512},
                        {"icon.ico", 48}};
  for (const auto& c : cases) {
    Pixbuf pixbuf = load(c.name);
    ASSERT_TRUE(pixbuf) << c.name;
    EXPECT_EQ(gdk_pixbuf_get_width(pixbuf.get()), c.size) << c.name;
    EXPECT_EQ(gdk_pixbuf_get_height(pixbuf.get()), c.size) << c.name;
    ASSERT_TRUE(gdk_pixbuf_get_has_alpha(pixbuf.get())) << c.name;
    // The same mark in every file: a transparent corner and an opaque middle.
    const guchar* pixels = gdk_pixbuf_read_pixels(pixbuf.get());
    const int stride = gdk_pixbuf_get_rowstride(pixbuf.get());
    EXPECT_EQ(pixels[3], 0) << c.name;
    EXPECT_EQ(pixels[(c.size / 2) * stride + (c.size / 2) * 4 + 3], 255) << c.name;
  }
}

}  // namespace
}  // namespace vantorel
