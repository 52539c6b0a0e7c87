#import "desktop_mac/images.h"

#include <cstring>

namespace vantorel::mac {
namespace {

// An empty bitmap of straight RGBA, 8 bits a sample, rows packed.
NSBitmapImageRep* rgba_bitmap(NSInteger width, NSInteger height) {
  return [[NSBitmapImageRep alloc] initWithBitmapDataPlanes:nullptr
                                                 pixelsWide:width
                                                 pixelsHigh:height
                                              bitsPerSample:8
                                            samplesPerPixel:4
                                                   hasAlpha:YES
                                                   isPlanar:NO
                                             colorSpaceName:NSDeviceRGBColorSpace
                                               bitmapFormat:NSBitmapFormatAlphaNonpremultiplied
                                                bytesPerRow:width * 4
                                               bitsPerPixel:32];
}

}  // namespace

Result<RgbaImage> decode_image(std::string_view encoded) {
  @autoreleasepool {
    NSData* data = [NSData dataWithBytes:encoded.data() length:encoded.size()];
    NSBitmapImageRep* source = [NSBitmapImageRep imageRepWithData:data];
    if (source == nil)
      return fail("the picture's format is not known or its data is damaged");
    const NSInteger width = source.pixelsWide;
    const NSInteger height = source.pixelsHigh;
    if (width <= 0 || height <= 0)
      return fail("the picture has no pixels");
    // Refused before any pixel memory is taken.
    if (static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) > kMaxDecodedPixels)
      return fail("the picture is too large to decode");
    // The source may be of any layout (palette, 16 bits, premultiplied, CMYK): drawn into a
    // bitmap of the one layout the core reads, it comes out as straight RGBA.
    NSBitmapImageRep* target = rgba_bitmap(width, height);
    NSGraphicsContext* context = [NSGraphicsContext graphicsContextWithBitmapImageRep:target];
    if (target == nil || context == nil)
      return fail("there is no memory to decode the picture");
    [NSGraphicsContext saveGraphicsState];
    [NSGraphicsContext setCurrentContext:context];
    [source drawInRect:NSMakeRect(0, 0, width, height)];
    [NSGraphicsContext restoreGraphicsState];
    RgbaImage image;
    image.width = static_cast<std::uint32_t>(width);
    image.height = static_cast<std::uint32_t>(height);
    image.pixels.assign(reinterpret_cast<const char*>(target.bitmapData),
                        static_cast<std::size_t>(width * height * 4));
    return image;
  }
}

NSImage* ns_image(const RgbaImage& image) {
  if (image.width == 0 || image.height == 0 ||
      image.pixels.size() != std::size_t{image.width} * image.height * 4) {
    return nil;
  }
  NSBitmapImageRep* bitmap = rgba_bitmap(image.width, image.height);
  if (bitmap == nil)
    return nil;
  std::memcpy(bitmap.bitmapData, image.pixels.data(), image.pixels.size());
  NSImage* out = [[NSImage alloc] initWithSize:NSMakeSize(image.width, image.height)];
  [out addRepresentation:bitmap];
  return out;
}

}  // namespace vantorel::mac
