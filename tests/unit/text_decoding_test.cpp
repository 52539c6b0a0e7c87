// Percent-decoding and UTF-8 decoding with replacement, as request paths and pages need them.
#include "content/text_decoding.hpp"

#include <gtest/gtest.h>

#include <string>

namespace vantorel {
namespace {

using namespace std::string_literals;

TEST(PercentDecode, DecodesHexPairsAndKeepsEveryOtherPercent) {
  const std::pair<std::string, std::string> cases[] = {
      {"/%69ndex.html", "/index.html"},
      {"%2F%2f", "//"},
      {"%e2%82%AC", "\xE2\x82\xAC"},
      {"a%00b", "a\0b"s},
      {"100%", "100%"},
      {"%4", "%4"},
      {"%zz%4g", "%zz%4g"},
      {"%%41", "%A"},
      {"+ %20", "+  "},
      {"", ""},
  };
  for (const auto& [in, out] : cases) {
    EXPECT_EQ(percent_decode(in), out) << in;
  }
}

TEST(Utf8Lossy, ReplacesEachMaximalInvalidSubsequenceOnce) {
  const std::string r = "\xEF\xBF\xBD";
  const std::pair<std::string, std::string> cases[] = {
      {"plain ascii", "plain ascii"},
      {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
      {"nul\0inside"s, "nul\0inside"s},
      {"a\xFF"
       "b",
       "a" + r + "b"},
      {"\xE2\x82", r},         // truncated sequence at the end
      {"\xE2\x82x", r + "x"},  // truncated, then ASCII
      {"\xF0\x9F\x98", r},
      {"\xC0\xAF", r + r},                  // overlong lead bytes are never valid
      {"\xE0\x80\xAF", r + r + r},          // overlong three-byte form
      {"\xED\xA0\x80", r + r + r},          // a surrogate
      {"\xF4\x90\x80\x80", r + r + r + r},  // past U+10FFFF
      {"\x80\x80", r + r},                  // lone continuation bytes
      {"\xC3\xC3\xA9", r + "\xC3\xA9"},     // the breaking byte starts the next sequence
  };
  for (const auto& [in, out] : cases) {
    EXPECT_EQ(utf8_lossy(in), out) << ::testing::PrintToString(in);
  }
}

}  // namespace
}  // namespace vantorel
