// Byte-level text decoding for request paths and served pages: percent-decoding and UTF-8
// decoding with replacement, both as the URL and Encoding standards of the web define them, so
// that the shell reads a path the way the page's engine wrote it.
#pragma once

#include <string>
#include <string_view>

namespace vantorel {

// Replaces each "%" followed by two hex digits with the byte they spell. Any other "%" is kept
// as it is, so the result is never an error.
std::string percent_decode(std::string_view text);

// The bytes as UTF-8 text: every maximal invalid subsequence becomes one U+FFFD, the way web
// engines decode UTF-8. Valid input comes back unchanged.
std::string utf8_lossy(std::string_view bytes);

}  // namespace vantorel
