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

// The length of the well-formed UTF-8 sequence that starts at byte `at` of the text (1 to 4), or
// 0 when none does: a stray continuation byte, a truncated or overlong sequence, a surrogate or a
// code point past U+10FFFF.
std::size_t utf8_sequence_length(std::string_view text, std::size_t at);

}  // namespace vantorel
