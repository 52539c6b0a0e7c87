/*
 * Chooses a file's MIME type from its bytes first and its name second. mime_type is the entry: a
 * .svg name is answered at once, otherwise sniff_mime_type tries the ISO media brands, the RIFF
 * forms, the signature table, the MPEG audio check and the HTML rule in that order, and the first
 * match wins. Bytes that match nothing are typed by extension, with text/html for an extension the
 * table does not hold. The views handed back point to string literals, so they stay valid after
 * the call.
 */
#include "content/mime.hpp"

#include <array>
#include <cstddef>
#include <cstdint>

namespace vantorel {
namespace {

// Both the answer of the HTML rule and the default for unknown extensions.
constexpr std::string_view kHtml = "text/html";

bool has_prefix_at(std::string_view bytes, std::size_t offset, std::string_view prefix) {
  // The size test must come first: substr throws when the offset lies past the end, as offset 257
  // does for a short file.
  return bytes.size() >= offset + prefix.size() && bytes.substr(offset, prefix.size()) == prefix;
}

bool has_prefix(std::string_view bytes, std::string_view prefix) {
  return has_prefix_at(bytes, 0, prefix);
}

// Independent of the locale; characters such as "<", "!" and "-" come back unchanged, so whole
// openings can be compared.
char ascii_upper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// The HTML rule: after leading white space, one of the known opening tags in any letter case,
// followed by ">" or a space. A tag that ends the data is not enough to call it HTML.
bool looks_like_html(std::string_view bytes) {
  // Kept in upper case, because the data is upper-cased before the comparison.
  static constexpr std::string_view kOpenings[] = {
      "<!DOCTYPE HTML", "<HTML", "<HEAD",  "<SCRIPT", "<IFRAME", "<H1",   "<DIV", "<FONT",
      "<TABLE",         "<A",    "<STYLE", "<TITLE",  "<B",      "<BODY", "<BR",  "<P",
      "<!--",
  };
  std::size_t start = 0;
  while (start < bytes.size()) {
    const char c = bytes[start];
    if (c != '\t' && c != '\n' && c != '\f' && c != '\r' && c != ' ')
      break;
    ++start;
  }
  // Data that is empty or all white space leaves an empty view here, and the loop then skips each
  // opening.
  const std::string_view text = bytes.substr(start);
  for (const std::string_view opening : kOpenings) {
    // One character must remain after the tag, which also keeps the read of next within bounds.
    if (text.size() <= opening.size())
      continue;
    bool same = true;
    for (std::size_t i = 0; i < opening.size() && same; ++i) {
      same = ascii_upper(text[i]) == opening[i];
    }
    const char next = text[opening.size()];
    // The closing character separates tags that share a start: "<br>" fails "<B" because "r"
    // follows, then matches "<BR". "<article>" fails "<A" the same way and is not taken for HTML.
    if (same && (next == '>' || next == ' '))
      return true;
  }
  return false;
}

// The ISO base media formats (MP4, QuickTime, HEIF, AVIF, M4A) carry their brand after "ftyp".
std::optional<std::string_view> sniff_iso_media(std::string_view bytes) {
  // Bytes 0 to 3 hold the box size and are not checked. Twelve bytes are needed for the
  // four-character brand at offset 8 to be complete.
  if (!has_prefix_at(bytes, 4, "ftyp") || bytes.size() < 12)
    return std::nullopt;
  const std::string_view brand = bytes.substr(8, 4);
  if (brand == "avif" || brand == "avis")
    return "image/avif";
  if (brand == "heic" || brand == "heix" || brand == "mif1" || brand == "msf1")
    return "image/heif";
  // Brands are four characters long, so the padding spaces here and below are part of the
  // comparison.
  if (brand == "qt  ")
    return "video/quicktime";
  if (brand == "M4A ")
    return "audio/mp4";
  if (brand == "M4V " || brand == "M4VH" || brand == "M4VP")
    return "video/x-m4v";
  if (brand == "3gp4" || brand == "3gp5" || brand == "3gp6")
    return "video/3gpp";
  if (brand == "isom" || brand == "iso2" || brand == "iso5" || brand == "iso6" || brand == "mp41" ||
      brand == "mp42" || brand == "avc1" || brand == "dash" || brand == "MSNV" || brand == "NDAS" ||
      brand == "F4V ") {
    return "video/mp4";
  }
  // An unlisted brand is not an error; the caller goes on to the other checks.
  return std::nullopt;
}

// RIFF containers name their form four bytes in.
std::optional<std::string_view> sniff_riff(std::string_view bytes) {
  if (!has_prefix(bytes, "RIFF"))
    return std::nullopt;
  // The form follows the four-byte tag and a four-byte size, hence offset 8.
  if (has_prefix_at(bytes, 8, "WEBP"))
    return "image/webp";
  if (has_prefix_at(bytes, 8, "WAVE"))
    return "audio/x-wav";
  if (has_prefix_at(bytes, 8, "AVI "))
    return "video/x-msvideo";
  return std::nullopt;
}

// One row of the table below: a file has the type mime when the bytes of magic stand at offset.
struct Signature {
  // Its length comes from the view, not from a terminator, so zero bytes inside it count.
  std::string_view magic;
  // Counted from the start of the file; 0 except for tar, whose marker stands at 257.
  std::size_t offset;
  std::string_view mime;
};

using namespace std::string_view_literals;

// Fixed byte signatures, most specific first where two share a start. Embedded NULs are why
// the literals are string_view literals.
constexpr std::array kSignatures = {
    // Images.
    Signature{"\xFF\xD8\xFF"sv, 0, "image/jpeg"},
    Signature{"\x89PNG\r\n\x1A\n"sv, 0, "image/png"},
    Signature{"GIF87a"sv, 0, "image/gif"},
    Signature{"GIF89a"sv, 0, "image/gif"},
    Signature{"II*\0"sv, 0, "image/tiff"},
    Signature{"MM\0*"sv, 0, "image/tiff"},
    Signature{"\0\0\1\0"sv, 0, "image/vnd.microsoft.icon"},
    Signature{"8BPS"sv, 0, "image/vnd.adobe.photoshop"},
    Signature{"\xFF\x0A"sv, 0, "image/jxl"},
    Signature{"\0\0\0\x0CJXL \r\n\x87\n"sv, 0, "image/jxl"},
    Signature{"BM"sv, 0, "image/bmp"},
    // Audio.
    Signature{"ID3"sv, 0, "audio/mpeg"},
    Signature{"OggS"sv, 0, "audio/ogg"},
    Signature{"fLaC"sv, 0, "audio/x-flac"},
    Signature{"MThd"sv, 0, "audio/midi"},
    Signature{"#!AMR"sv, 0, "audio/amr"},
    // Video.
    Signature{"\x1A\x45\xDF\xA3"sv, 0, "video/webm"},
    Signature{"FLV\x01"sv, 0, "video/x-flv"},
    Signature{"\0\0\1\xBA"sv, 0, "video/mpeg"},
    Signature{"\0\0\1\xB3"sv, 0, "video/mpeg"},
    // Archives and compressed data.
    Signature{"PK\x03\x04"sv, 0, "application/zip"},
    Signature{"PK\x05\x06"sv, 0, "application/zip"},
    Signature{"\x1F\x8B"sv, 0, "application/gzip"},
    Signature{"BZh"sv, 0, "application/x-bzip2"},
    Signature{"7z\xBC\xAF\x27\x1C"sv, 0, "application/x-7z-compressed"},
    Signature{"Rar!\x1A\x07"sv, 0, "application/vnd.rar"},
    Signature{"\xFD"
              "7zXZ\0"sv,
              0, "application/x-xz"},
    Signature{"\x28\xB5\x2F\xFD"sv, 0, "application/zstd"},
    Signature{"ustar"sv, 257, "application/x-tar"},
    Signature{"MSCF"sv, 0, "application/vnd.ms-cab-compressed"},
    Signature{"!<arch>\n"sv, 0, "application/x-unix-archive"},
    Signature{"\xED\xAB\xEE\xDB"sv, 0, "application/x-rpm"},
    Signature{"SQLite format 3\0"sv, 0, "application/vnd.sqlite3"},
    // Fonts.
    Signature{"wOFF"sv, 0, "font/woff"},
    Signature{"wOF2"sv, 0, "font/woff2"},
    Signature{"OTTO"sv, 0, "font/otf"},
    Signature{"\0\1\0\0\0"sv, 0, "font/ttf"},
    Signature{"ttcf"sv, 0, "font/collection"},
    // Documents.
    Signature{"%PDF-"sv, 0, "application/pdf"},
    Signature{"{\\rtf"sv, 0, "application/rtf"},
    Signature{"%!PS"sv, 0, "application/postscript"},
    Signature{"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"sv, 0, "application/x-ole-storage"},
    Signature{"AT&TFORM"sv, 0, "image/vnd.djvu"},
    // Executables and byte code.
    Signature{"\x7F"
              "ELF"sv,
              0, "application/x-executable"},
    Signature{"MZ"sv, 0, "application/vnd.microsoft.portable-executable"},
    Signature{"\xFE\xED\xFA\xCE"sv, 0, "application/x-mach-binary"},
    Signature{"\xFE\xED\xFA\xCF"sv, 0, "application/x-mach-binary"},
    Signature{"\xCE\xFA\xED\xFE"sv, 0, "application/x-mach-binary"},
    Signature{"\xCF\xFA\xED\xFE"sv, 0, "application/x-mach-binary"},
    Signature{"\0asm"sv, 0, "application/wasm"},
    Signature{"dex\n"sv, 0, "application/vnd.android.dex"},
    // Text with a marker of its own. "#!AMR" above is audio; any other "#!" is a script.
    Signature{"<?xml"sv, 0, "text/xml"},
    Signature{"#!"sv, 0, "text/x-shellscript"},
};

// MPEG audio frames: a frame sync of eleven set bits, then layer bits that rule out AAC.
std::optional<std::string_view> sniff_mpeg_audio(std::string_view bytes) {
  if (bytes.size() < 2)
    return std::nullopt;
  // Plain char may be signed, in which case the byte 0xFF would read as -1 and not equal 0xFF.
  const auto b0 = static_cast<std::uint8_t>(bytes[0]);
  const auto b1 = static_cast<std::uint8_t>(bytes[1]);
  if (b0 != 0xFF)
    return std::nullopt;
  // The second byte is matched whole, so other values after 0xFF give no type.
  if (b1 == 0xF1 || b1 == 0xF9)
    return "audio/aac";
  if (b1 == 0xFB || b1 == 0xF3 || b1 == 0xF2)
    return "audio/mpeg";
  return std::nullopt;
}

}  // namespace

std::string_view mime_type_for_extension(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  // The text after the last dot counts: "app.min.js" gives "js". A name without a dot is looked up
  // whole, so "css" gives text/css while "settings" falls through to HTML.
  const std::string_view extension = dot == std::string_view::npos ? name : name.substr(dot + 1);
  struct Entry {
    std::string_view extension;
    std::string_view mime;
  };
  static constexpr Entry kTable[] = {
      {"css", "text/css"},
      {"less", "text/css"},
      {"sass", "text/css"},
      {"styl", "text/css"},
      {"csv", "text/csv"},
      {"html", "text/html"},
      {"ico", "image/vnd.microsoft.icon"},
      {"js", "text/javascript"},
      {"mjs", "text/javascript"},
      {"json", "application/json"},
      {"jsonld", "application/ld+json"},
      {"mp4", "video/mp4"},
      {"bin", "application/octet-stream"},
      {"rtf", "application/rtf"},
      {"svg", "image/svg+xml"},
      {"txt", "text/plain"},
  };
  for (const Entry& entry : kTable) {
    // Case matters: "css" matches, "CSS" does not and ends as text/html.
    if (entry.extension == extension)
      return entry.mime;
  }
  return kHtml;
}

std::optional<std::string_view> sniff_mime_type(std::string_view bytes) {
  // Must run before the table: an "ftyp" box of 256 bytes starts with 00 00 01 00, which is also
  // the icon signature.
  if (auto media = sniff_iso_media(bytes))
    return media;
  if (auto riff = sniff_riff(bytes))
    return riff;
  // The first matching row wins, so a longer magic has to stand above a shorter one with the same
  // start, as "#!AMR" does above "#!".
  for (const Signature& signature : kSignatures) {
    if (has_prefix_at(bytes, signature.offset, signature.magic))
      return signature.mime;
  }
  if (auto audio = sniff_mpeg_audio(bytes))
    return audio;
  // Last, so a marker in the table outranks the tag test. Empty input passes through all the
  // checks and gives no type.
  if (looks_like_html(bytes))
    return kHtml;
  return std::nullopt;
}

std::string mime_type(std::string_view bytes, std::string_view name) {
  // The name decides before the bytes are looked at, since an SVG file may open with "<?xml" and
  // would otherwise be typed text/xml. The test is case-sensitive.
  if (name.ends_with(".svg"))
    return std::string(mime_type_for_extension(name));
  const std::optional<std::string_view> sniffed = sniff_mime_type(bytes);
  // Style sheets, scripts and JSON usually carry no marker, so their names decide: "body { }" in
  // main.css gives text/css.
  if (!sniffed || *sniffed == "text/plain")
    return std::string(mime_type_for_extension(name));
  // A sniffed type outranks the extension: PNG bytes stored as logo.txt give image/png.
  return std::string(*sniffed);
}

}  // namespace vantorel
