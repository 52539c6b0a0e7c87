// The image command group: pictures that pages decode or build from pixels, kept in the sending
// web view's resource table until `resources|close` frees them or the view goes.
//
//   from_bytes {bytes: [0..255, ...]} or a raw-bytes body  -> rid   (PNG, JPEG, GIF, BMP, ICO, ...)
//   from_path  {path}                                      -> rid
//   new        {rgba: [0..255, ...], width, height}        -> rid
//   rgba       {rid}                                       -> the RGBA bytes, row by row
//   size       {rid}                                       -> {width, height}
#pragma once

#include <memory>
#include <string>

#include "config/rgba_image.hpp"
#include "shell/command_group.hpp"
#include "shell/resource_table.hpp"

namespace vantorel {

class ImageResource : public Resource {
 public:
  explicit ImageResource(RgbaImage image) : image_(std::move(image)) {}
  std::string name() const override { return "image"; }
  const RgbaImage& image() const { return image_; }

 private:
  const RgbaImage image_;
};

CommandGroup image_command_group();

}  // namespace vantorel
