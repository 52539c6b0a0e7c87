// MIME typing: the signature sniffer, the HTML rule, the extension table and how they combine.
#include "content/mime.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace vantorel {
namespace {

using namespace std::string_literals;

// The s suffix keeps the zero bytes inside the samples, where a plain C string would end at the
// first one. Some literals are split because a hex escape takes in every hex digit after it:
// `\x7F` directly followed by `E` would be read as one longer escape.
TEST(MimeSniffer, RecognisesSignatures) {
  const std::pair<std::string, std::string> cases[] = {
      {"\x89PNG\r\n\x1A\n\0\0\0\rIHDR"s, "image/png"},
      {"\xFF\xD8\xFF\xE0\0\x10JFIF"s, "image/jpeg"},
      {"GIF89a\x01\0"s, "image/gif"},
      {"RIFF\x24\0\0\0WEBPVP8 "s, "image/webp"},
      {"RIFF\x24\0\0\0WAVEfmt "s, "audio/x-wav"},
      {"\0\0\1\0\1\0\x10\x10"s, "image/vnd.microsoft.icon"},
      {"\0\0\0\x20"
       "ftypisom\0\0\2\0"s,
       "video/mp4"},
      {"\0\0\0\x1C"
       "ftypavif"s,
       "image/avif"},
      {"\x1A\x45\xDF\xA3\x9F\x42\x86\x81"s, "video/webm"},
      {"ID3\x04\0\0"s, "audio/mpeg"},
      {"\xFF\xFB\x90\x64"s, "audio/mpeg"},
      {"OggS\0\2"s, "audio/ogg"},
      {"PK\x03\x04\x14\0"s, "application/zip"},
      {"\x1F\x8B\x08\0"s, "application/gzip"},
      {"\x28\xB5\x2F\xFD\x04\0"s, "application/zstd"},
      {std::string(257, '\0') + "ustar\0"
                                "00"s,
       "application/x-tar"},
      {"wOF2\0\1\0\0"s, "font/woff2"},
      {"\0\1\0\0\0\x0F\0\x80"s, "font/ttf"},
      {"%PDF-1.7\n"s, "application/pdf"},
      {"\x7F"
       "ELF\2\1\1"s,
       "application/x-executable"},
      {"\0asm\1\0\0\0"s, "application/wasm"},
      {"<?xml version=\"1.0\"?><note/>"s, "text/xml"},
      {"#!/bin/sh\necho hi\n"s, "text/x-shellscript"},
      {"#!AMR\n"s, "audio/amr"},
  };
  // Several samples share a beginning and must still be told apart: both RIFF files differ only
  // from byte 8 on, and `#!AMR` must not pass for a shell script. The tar mark stands after 257
  // bytes of padding.
  for (const auto& [bytes, mime] : cases) {
    EXPECT_EQ(sniff_mime_type(bytes), mime) << mime;
  }
}

// Letter case does not matter and certain leading whitespace is skipped. The character after the
// tag decides: `<!-->` passes because `>` follows `<!--`, while `<html` at the very end of the
// input fails.
TEST(MimeSniffer, HtmlNeedsAKnownTagFollowedByBracketOrSpace) {
  const std::pair<std::string, bool> cases[] = {
      {"<!DOCTYPE html>\n<html>", true},
      {"<!doctype HTML>", true},
      {" \t\r\n\f<HtMl lang=\"es\">", true},
      {"<head>", true},
      {"<script src=x>", true},
      {"<iframe >", true},
      {"<h1>Title</h1>", true},
      {"<div class=card>", true},
      {"<font>", true},
      {"<table>", true},
      {"<a href=\"/\">", true},
      {"<style>", true},
      {"<title>", true},
      {"<b>bold", true},
      {"<body>", true},
      {"<br>", true},
      {"<p>text", true},
      {"<!-- note -->", true},
      {"<!-->", true},
      {"<abbr>", false},    // "<A" must be followed by ">" or a space
      {"<h2>", false},      // not in the list
      {"<html", false},     // nothing after the tag
      {"<p\t>", false},     // a tab is not a space here
      {"\v<html>", false},  // vertical tab is not skipped
      {"x<html>", false},
      {"<!DOCTYPE svg>", false},
      {"", false},
      {"hello world", false},
  };
  for (const auto& [text, html] : cases) {
    const std::optional<std::string_view> sniffed = sniff_mime_type(text);
    EXPECT_EQ(sniffed == std::optional<std::string_view>("text/html"), html) << text;
    // A refused sample must give no type at all, so text that merely resembles HTML is left for
    // the name to decide.
    if (!html) {
      EXPECT_EQ(sniffed, std::nullopt) << text;
    }
  }
}

// Only what follows the last dot counts, and the fallback is text/html. So `archive.tar.gz` is
// looked up as `gz` and `main.js.map` as `map`; neither is known, and both end up as text/html. In
// `dir.v2/notes.txt` the dot in the directory is passed over.
TEST(MimeExtensionTable, MatchesTheLastExtensionExactly) {
  const std::pair<std::string, std::string> cases[] = {
      {"a.css", "text/css"},
      {"a.less", "text/css"},
      {"a.sass", "text/css"},
      {"a.styl", "text/css"},
      {"a.csv", "text/csv"},
      {"a.html", "text/html"},
      {"favicon.ico", "image/vnd.microsoft.icon"},
      {"main.js", "text/javascript"},
      {"main.mjs", "text/javascript"},
      {"data.json", "application/json"},
      {"data.jsonld", "application/ld+json"},
      {"clip.mp4", "video/mp4"},
      {"blob.bin", "application/octet-stream"},
      {"doc.rtf", "application/rtf"},
      {"logo.svg", "image/svg+xml"},
      {"notes.txt", "text/plain"},
      {"dir.v2/notes.txt", "text/plain"},
      {"css", "text/css"},  // no dot: the whole name is the extension
      {"txt", "text/plain"},
      {"archive.tar.gz", "text/html"},
      {"main.JS", "text/html"},  // case-sensitive
      {"main.js.map", "text/html"},
      {"trailing.", "text/html"},
      {"picture.png", "text/html"},  // not in the table
      {"", "text/html"},
  };
  for (const auto& [name, mime] : cases) {
    EXPECT_EQ(mime_type_for_extension(name), mime) << name;
  }
}

// Three rules in order: a name ending in `.svg` settles the type, then a recognised signature,
// then the extension table. XML bytes named `logo.svg` are therefore image/svg+xml, while the same
// opening under `feed.json` is text/xml.
TEST(MimeType, SniffsFirstAndFallsBackToTheName) {
  struct Case {
    std::string bytes;
    std::string name;
    std::string mime;
  };
  const Case cases[] = {
      // An SVG is typed by its name even though its bytes announce XML.
      {"<?xml version=\"1.0\"?><svg/>", "logo.svg", "image/svg+xml"},
      {"<svg xmlns=\"http://www.w3.org/2000/svg\"/>", "logo.svg", "image/svg+xml"},
      {"<?xml version=\"1.0\"?><feed/>", "feed.json", "text/xml"},
      // A recognised signature wins over the name.
      {"\x89PNG\r\n\x1A\n", "picture.txt", "image/png"},
      {"<html><body>page</body></html>", "style.css", "text/html"},
      // Nothing recognised: the name decides.
      {"body { margin: 0 }", "style.css", "text/css"},
      {"console.log(1)", "app.js", "text/javascript"},
      {"{\"a\": 1}", "data.json", "application/json"},
      {"just words", "notes.txt", "text/plain"},
      {"just words", "README", "text/html"},
      {"", "empty.js", "text/javascript"},
  };
  for (const Case& c : cases) {
    // `README` has no dot, so the whole name is looked up, is not found, and gives text/html.
    // Empty content has no signature, so `empty.js` is typed by its name.
    EXPECT_EQ(mime_type(c.bytes, c.name), c.mime) << c.name << ": " << c.bytes;
  }
}

}  // namespace
}  // namespace vantorel
