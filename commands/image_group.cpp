/*
 * Turns encoded pictures, files or plain pixels into images that pages refer to by number. The
 * three commands that make an image end in keep, which files it in the calling web view's resource
 * table and answers with what the table returns, the rid. The size and rgba commands take that rid
 * back through image_argument and read the stored image, which is const and so does not change
 * after it is made.
 */
#include "commands/image_group.hpp"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "commands/arguments.hpp"
#include "commands/resources_group.hpp"
#include "shell/command_context.hpp"

namespace vantorel {
namespace {

using json = nlohmann::json;
using Args = const Arguments&;
using Call = const CommandCall&;

json keep(CommandContext& shell, Call call, RgbaImage image) {
  return table_for(shell, call)->add(std::make_shared<ImageResource>(std::move(image)));
}

Result<std::shared_ptr<ImageResource>> image_argument(CommandContext& shell, Call call, Args args) {
  return resource_argument<ImageResource>(shell, call, args, "rid", "image");
}

Result<std::string> read_file(Args args, const std::string& path) {
  // Binary mode matters on Windows, where text mode would translate line endings and damage the
  // encoded picture.
  std::ifstream file(path, std::ios::binary);
  if (!file)
    return args.invalid("path", "the file " + path + " cannot be read: " + std::strerror(errno));
  std::string contents{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  if (file.bad())
    return args.invalid("path", "the file " + path + " cannot be read: " + std::strerror(errno));
  return contents;
}

}  // namespace

CommandGroup image_command_group() {
  CommandGroup group;
  group.name = "image";
  group.on_command = command_table(
      {
          {"from_bytes",
           [](CommandContext& shell, Call call, Args args) -> Result<json> {
             // A raw body is decoded where it lies; numbers are gathered into bytes first.
             std::string gathered;
             // The string is declared outside the branch because the view below may point into it,
             // and it must last until decoding is done.
             if (!args.raw_bytes())
               gathered = VANTOREL_TRY(args.required_bytes("bytes"));
             const std::string_view encoded = args.raw_bytes() ? *args.raw_bytes() : gathered;
             return keep(shell, call, VANTOREL_TRY(shell.desktop().decode_image(encoded)));
           }},
          {"from_path",
           [](CommandContext& shell, Call call, Args args) -> Result<json> {
             const auto path = VANTOREL_TRY(args.required<std::string>("path"));
             const std::string encoded = VANTOREL_TRY(read_file(args, path));
             auto image = shell.desktop().decode_image(encoded);
             // The decoder knows nothing of the file, so its message is given the path and tied to
             // the `path` argument rather than passed on as it is.
             if (!image)
               return args.invalid("path", path + ": " + image.error().message);
             return keep(shell, call, std::move(*image));
           }},
          {"new",
           [](CommandContext& shell, Call call, Args args) -> Result<json> {
             RgbaImage image;
             image.pixels = VANTOREL_TRY(args.required_bytes("rgba"));
             image.width = VANTOREL_TRY(args.required<std::uint32_t>("width"));
             image.height = VANTOREL_TRY(args.required<std::uint32_t>("height"));
             // Zero sides are refused before the byte count: a 0 x 5 image with no pixels would
             // otherwise match its expected 0 bytes.
             if (image.width == 0 || image.height == 0)
               return args.invalid(image.width == 0 ? "width" : "height",
                                   "an image has at least one pixel");
             // Four bytes make a pixel, so a 2 x 3 image needs exactly 24; both fewer and more are
             // refused.
             const std::uint64_t expected = std::uint64_t{image.width} * image.height * 4;
             if (image.pixels.size() != expected) {
               return args.invalid("rgba", "expected " + std::to_string(expected) +
                                               " bytes (width x height x 4), found " +
                                               std::to_string(image.pixels.size()));
             }
             return keep(shell, call, std::move(image));
           }},
          {"size",
           [](CommandContext& shell, Call call, Args args) -> Result<json> {
             const auto found = VANTOREL_TRY(image_argument(shell, call, args));
             // The sides come from the stored image, so for a decoded picture this is how a page
             // learns them.
             return json{{"width", found->image().width}, {"height", found->image().height}};
           }},
      },
      {
          {"rgba",
           [](CommandContext& shell, Call call, Args args) -> Result<Bytes> {
             // The pixels go out as raw bytes from the second table, not as a JSON array of
             // numbers.
             const auto found = VANTOREL_TRY(image_argument(shell, call, args));
             return Bytes{found->image().pixels};
           }},
      });
  return group;
}

}  // namespace vantorel
