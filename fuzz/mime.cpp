// MIME typing of served files: the sniffer (sniff_mime_type) and the type a file is served with
// (mime_type). The input's first line is the requested name, the rest the file's bytes; the
// whole input is sniffed too.
//
// Properties: every type is "type/subtype"; a file is served with the name's type for ".svg"
// names and when sniffing finds nothing or plain text, else with the sniffed type; the name's
// type depends only on the text after its last ".".
#include <string>

#include "content/mime.hpp"
#include "fuzz_input.hpp"

namespace {

using namespace vantorel;
using fuzz::require;

bool is_media_type(std::string_view type) {
  const std::size_t slash = type.find('/');
  return slash != std::string_view::npos && slash > 0 && slash + 1 < type.size() &&
         type.find_first_of(" ;/", slash + 1) == std::string_view::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input = fuzz::as_text(data, size);
  if (const auto whole = sniff_mime_type(input))
    require(is_media_type(*whole), "a sniffed type is type/subtype");

  const std::vector<std::string_view> fields = fuzz::fields(input, 2);
  const std::string_view name = fields[0];
  const std::string_view bytes = fields.size() > 1 ? fields[1] : std::string_view();

  const std::optional<std::string_view> sniffed = sniff_mime_type(bytes);
  const std::string_view by_name = mime_type_for_extension(name);
  const std::string served = mime_type(bytes, name);
  require(is_media_type(by_name), "a name's type is type/subtype");
  if (name.ends_with(".svg") || !sniffed || *sniffed == "text/plain")
    require(served == by_name, "the name decides for .svg names and for untyped bytes");
  else
    require(served == *sniffed, "a sniffed type other than plain text decides");
  require(mime_type_for_extension("folder/file." + std::string(name)) == by_name,
          "only the text after the last dot types a name");
  return 0;
}
