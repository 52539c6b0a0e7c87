#include "bridge/post_envelope.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <optional>
#include <utility>

#include "base/json_depth.hpp"
#include "bridge/vocabulary.hpp"
#include "content/text_decoding.hpp"

namespace vantorel {
namespace {

enum Member : std::size_t { kCmd, kCallback, kError, kKey, kMemberCount };

constexpr std::array<std::string_view, kMemberCount> kNames = {"cmd", "callback", "error",
                                                               vocabulary::kInvokeKeyMember};

// The longest a member's name can be as the page wrote it and still be one of the envelope's: every
// character written as a six-byte \u escape.
constexpr std::size_t kLongestWrittenName =
    6 * std::max_element(kNames.begin(), kNames.end(),
                         [](auto a, auto b) { return a.size() < b.size(); }) -> size();

// The last value of each of the envelope's names, as the page wrote it.
using Members = std::array<std::optional<std::string_view>, kMemberCount>;

constexpr std::array<bool, 256> byte_table(std::string_view bytes) {
  std::array<bool, 256> table{};
  for (const char c : bytes)
    table[static_cast<unsigned char>(c)] = true;
  return table;
}
// What each byte is to the scan of an array or object.
enum class Nesting : std::uint8_t { Plain, Open, Close, Quote };
constexpr std::array<Nesting, 256> kNesting = [] {
  std::array<Nesting, 256> table{};
  table['['] = table['{'] = Nesting::Open;
  table[']'] = table['}'] = Nesting::Close;
  table['"'] = Nesting::Quote;
  return table;
}();
// The bytes that skip_words takes at once, as lanes of one number; the lanes are in the text's
// order from the lowest up.
constexpr std::size_t kWord = 8;
static_assert(std::endian::native == std::endian::little, "lanes are read from the lowest up");
constexpr std::uint64_t kLanes = 0x0101010101010101;
constexpr std::uint64_t kHighBits = kLanes * 0x80;

// One in each lane of the word that holds `value`, zero in the others.
constexpr std::uint64_t bytes_equal(std::uint64_t word, unsigned char value) {
  const std::uint64_t differs = word ^ (kLanes * value);
  const std::uint64_t low_bits = kLanes * 0x7F;
  return (~(((differs & low_bits) + low_bits) | differs) & kHighBits) >> 7;
}
// Whether a lane holds less than n, or more than n, for lanes below 128 and n at most 127.
constexpr bool any_lane_below(std::uint64_t lanes, std::size_t n) {
  return ((lanes - kLanes * n) & ~lanes & kHighBits) != 0;
}
constexpr bool any_lane_above(std::uint64_t lanes, std::size_t n) {
  return (((lanes + kLanes * (127 - n)) | lanes) & kHighBits) != 0;
}
static_assert(bytes_equal(0x7B00227B, '{') == 0x01000001 && bytes_equal(0x22, '{') == 0);
static_assert(any_lane_below(0x0A0A0909, 10) && !any_lane_below(0x0A0A0A0A0A0A0A0A, 10));
static_assert(any_lane_above(0x0A0A0A0B, 10) && !any_lane_above(0x0A0A0A0A0A0A0A0A, 10));

// What ends a number or a word (true, false, null) that is only skipped.
constexpr std::array<bool, 256> kEndsScalar = byte_table(",:[]{}\" \t\n\r");

std::optional<std::uint32_t> hex4(std::string_view text, std::size_t at) {
  if (at + 4 > text.size())
    return std::nullopt;
  std::uint32_t value = 0;
  const char* first = text.data() + at;
  const auto [end, error] = std::from_chars(first, first + 4, value, 16);
  if (error != std::errc() || end != first + 4)
    return std::nullopt;
  return value;
}

template <class Out>
void put_utf8(std::uint32_t code, Out& out) {
  if (code < 0x80) {
    out(static_cast<char>(code));
  } else if (code < 0x800) {
    out(static_cast<char>(0xC0 | (code >> 6)));
    out(static_cast<char>(0x80 | (code & 0x3F)));
  } else if (code < 0x10000) {
    out(static_cast<char>(0xE0 | (code >> 12)));
    out(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out(static_cast<char>(0x80 | (code & 0x3F)));
  } else {
    out(static_cast<char>(0xF0 | (code >> 18)));
    out(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
    out(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out(static_cast<char>(0x80 | (code & 0x3F)));
  }
}

// Decodes what stands between a JSON string's quotes, handing each byte of the text to `out`, as
// strictly as the JSON readers of parse_posted_message do: false for a control character, an
// unknown escape, a \u escape without four hex digits or with a lone surrogate, or bytes that are
// not well-formed UTF-8. Counting the bytes and writing them are the same walk, so what is counted
// is what is written.
template <class Out>
bool decode_string(std::string_view inner, Out&& out) {
  std::size_t i = 0;
  while (i < inner.size()) {
    const auto c = static_cast<unsigned char>(inner[i]);
    if (c < 0x20)
      return false;
    if (c < 0x80 && c != '\\') {
      out(static_cast<char>(c));
      ++i;
      continue;
    }
    if (c >= 0x80) {
      const std::size_t length = utf8_sequence_length(inner, i);
      if (length == 0)
        return false;
      for (std::size_t k = 0; k < length; ++k)
        out(inner[i + k]);
      i += length;
      continue;
    }
    if (i + 1 >= inner.size())
      return false;
    const char escaped = inner[i + 1];
    i += 2;
    constexpr std::string_view kShort = "\"\\/bfnrt";
    constexpr std::string_view kMeant = "\"\\/\b\f\n\r\t";
    if (const std::size_t at = kShort.find(escaped); at != std::string_view::npos) {
      out(kMeant[at]);
      continue;
    }
    if (escaped != 'u')
      return false;
    const auto unit = hex4(inner, i);
    if (!unit || (*unit >= 0xDC00 && *unit <= 0xDFFF))
      return false;
    i += 4;
    std::uint32_t code = *unit;
    if (code >= 0xD800 && code <= 0xDBFF) {
      const auto low = inner.substr(i, 2) == "\\u" ? hex4(inner, i + 2) : std::nullopt;
      if (!low || *low < 0xDC00 || *low > 0xDFFF)
        return false;
      i += 6;
      code = 0x10000 + ((code - 0xD800) << 10) + (*low - 0xDC00);
    }
    put_utf8(code, out);
  }
  return true;
}

// Which of the envelope's members a member of this name (as written, between its quotes) is. A
// name is decoded only when it is short enough to be one, into a buffer on the stack.
std::optional<Member> envelope_member(std::string_view written) {
  if (written.size() > kLongestWrittenName)
    return std::nullopt;
  std::array<char, kLongestWrittenName> buffer{};
  std::size_t length = 0;
  if (!decode_string(written, [&](char c) {
        if (length < buffer.size())
          buffer[length] = c;
        ++length;
      })) {
    return std::nullopt;  // no name JSON allows, so none of the envelope's
  }
  const std::string_view name(buffer.data(), std::min(length, buffer.size()));
  for (std::size_t member = 0; member < kMemberCount; ++member) {
    if (name == kNames[member])
      return static_cast<Member>(member);
  }
  return std::nullopt;
}

// The type of the value that the page wrote, in the words of the JSON library's type names.
std::string_view type_name(std::string_view written) {
  switch (written.front()) {
    case '"':
      return "string";
    case '[':
      return "array";
    case '{':
      return "object";
    case 't':
    case 'f':
      return "boolean";
    case 'n':
      return "null";
    default:
      return "number";
  }
}

// One pass over the message's text that finds its top-level members and skips their values,
// building nothing.
class Scanner {
 public:
  explicit Scanner(std::string_view text)
      : begin_(text.data()), at_(text.data()), end_(text.data() + text.size()) {}

  Result<Members> members() {
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";  // which the JSON library skips
    if (static_cast<std::size_t>(end_ - at_) >= kByteOrderMark.size() &&
        std::string_view(at_, kByteOrderMark.size()) == kByteOrderMark) {
      at_ += kByteOrderMark.size();
    }
    skip_space();
    if (at_ == end_)
      return malformed();
    if (*at_ != '{') {
      if (kEndsScalar[byte(*at_)] && *at_ != '"' && *at_ != '[')
        return malformed();
      return fail("the message must be a JSON object, not " +
                  std::string(type_name(std::string_view(at_, 1))));
    }
    ++at_;
    Members found;
    skip_space();
    if (at_ != end_ && *at_ == '}') {
      ++at_;
    } else {
      while (true) {
        skip_space();
        if (at_ == end_ || *at_ != '"')
          return malformed();
        const char* name = at_ + 1;
        if (!skip_string())
          return malformed();
        const auto member = envelope_member(std::string_view(name, length_from(name) - 1));
        skip_space();
        if (at_ == end_ || *at_ != ':')
          return malformed();
        ++at_;
        skip_space();
        if (at_ == end_)
          return malformed();
        const char* value = at_;
        if (*at_ == '"') {
          if (!skip_string())
            return malformed();
        } else if (*at_ == '[' || *at_ == '{') {
          VANTOREL_TRY(skip_nested());
        } else if (!skip_scalar()) {
          return malformed();
        }
        if (member)
          found[*member] = std::string_view(value, length_from(value));  // the last one counts
        skip_space();
        if (at_ != end_ && *at_ == ',') {
          ++at_;
          continue;
        }
        if (at_ != end_ && *at_ == '}') {
          ++at_;
          break;
        }
        return malformed();
      }
    }
    // The JSON library ends its input at a NUL byte, so whatever follows one after the object
    // is ignored here too: a message that it reads has its envelope read.
    skip_space();
    if (at_ != end_ && *at_ != '\0')
      return malformed();
    return found;
  }

 private:
  static std::size_t byte(char c) { return static_cast<unsigned char>(c); }
  std::size_t length_from(const char* start) const { return static_cast<std::size_t>(at_ - start); }

  Error malformed() const {
    return fail(
        "the message is not a JSON object whose members can be told apart (the reading "
        "stopped at byte " +
        std::to_string(at_ - begin_) + ")");
  }

  void skip_space() {
    while (at_ != end_ && (*at_ == ' ' || *at_ == '\n' || *at_ == '\r' || *at_ == '\t'))
      ++at_;
  }

  // Moves past the string whose opening quote is at the reading position. The closing quote is
  // the first one after an even number of backslashes; each backslash before a quote is counted
  // once, so the whole pass looks at every byte a bounded number of times.
  bool skip_string() {
    const char* content = at_ + 1;
    const char* from = content;
    while (from != end_) {
      const auto* quote =
          static_cast<const char*>(std::memchr(from, '"', static_cast<std::size_t>(end_ - from)));
      if (quote == nullptr)
        return false;
      std::size_t backslashes = 0;
      for (const char* p = quote; p != content && p[-1] == '\\'; --p)
        ++backslashes;
      from = quote + 1;
      if (backslashes % 2 == 0) {
        at_ = from;
        return true;
      }
    }
    return false;
  }

  // Moves past the array or object that opens at the reading position, the value of a top-level
  // member (the message's object is the first level): to the bracket that closes it, passing over
  // strings, counting brackets without matching their kinds. Most of a large value is passed over
  // a word at a time (skip_words); the word where something happens is read a byte at a time.
  Result<void> skip_nested() {
    std::size_t depth = 1;
    const char* at = at_;
    while (at != end_) {
      at = skip_words(at, depth);
      const char* block_end = at + std::min(kWord, static_cast<std::size_t>(end_ - at));
      while (at < block_end) {
        switch (kNesting[byte(*at++)]) {
          case Nesting::Plain:
            break;
          case Nesting::Open:
            if (++depth > kMaxJsonDepth) {
              at_ = at;
              return fail("JSON nests deeper than " + std::to_string(kMaxJsonDepth) + " levels");
            }
            break;
          case Nesting::Close:
            if (--depth == 1) {
              at_ = at;
              return {};
            }
            break;
          case Nesting::Quote:
            at_ = at - 1;
            if (!skip_string())
              return malformed();
            at = at_;  // perhaps past the block: the next one starts there
            break;
        }
      }
    }
    at_ = at;
    return malformed();
  }

  // Passes over the words (eight bytes) from `at` on in which only the nesting changes: no
  // quote, and the value neither ends nor nests deeper than the limit. The brackets of a word are
  // counted all at once, with the level after each of its bytes found by one multiplication (the
  // bits of the word's lanes), so a payload of millions of small values costs a few operations a
  // word rather than a branch a byte; the first word that holds more is left to be read a byte at
  // a time.
  const char* skip_words(const char* at, std::size_t& depth) const {
    while (static_cast<std::size_t>(end_ - at) >= kWord) {
      std::uint64_t word = 0;
      std::memcpy(&word, at, kWord);
      if (bytes_equal(word, '"') != 0)
        return at;
      // "[" and "{", and "]" and "}", differ in one bit only.
      const std::uint64_t rises = bytes_equal(word | (kLanes * 0x20), '{') * kLanes;
      const std::uint64_t falls = bytes_equal(word | (kLanes * 0x20), '}') * kLanes;
      // In each lane, the level after that byte less the level before the word, plus eight: a
      // lane never goes below zero, and the level after the byte is depth - 8 + lane.
      const std::uint64_t levels = rises + kLanes * kWord - falls;
      if (depth < 10 && any_lane_below(levels, 10 - depth))
        return at;  // the value may end in this word
      if (depth + kWord > kMaxJsonDepth && any_lane_above(levels, kMaxJsonDepth + kWord - depth))
        return at;  // it may nest too deep in this word
      depth = depth + (rises >> 56) - (falls >> 56);
      at += kWord;
    }
    return at;
  }

  // Moves past a number or a word, whatever its characters.
  bool skip_scalar() {
    const char* start = at_;
    while (at_ != end_ && !kEndsScalar[byte(*at_)])
      ++at_;
    return at_ != start;
  }

  const char* begin_;
  const char* at_;
  const char* end_;
};

std::string name_of(Member member) {
  return std::string(kNames[member]);
}

// A string member that was found and is well-formed: what the page wrote between its quotes, and
// how many bytes it has once decoded.
struct StringMember {
  std::string_view written;
  std::size_t length = 0;
};

Result<StringMember> string_member(const Members& found, Member member) {
  const auto& written = found[member];
  if (!written)
    return fail("the message has no member " + name_of(member));
  if (written->front() != '"') {
    return fail("the member " + name_of(member) + " must be a string, not " +
                std::string(type_name(*written)));
  }
  StringMember checked{written->substr(1, written->size() - 2)};
  if (!decode_string(checked.written, [&](char) { ++checked.length; }))
    return fail("the member " + name_of(member) + " is not a well-formed JSON string");
  return checked;
}

// Built only once every member has been checked, so a message that fails allocates nothing for
// the members before the one that failed.
std::string decoded(const StringMember& member) {
  std::string text(member.length, '\0');
  std::size_t at = 0;
  decode_string(member.written, [&](char c) { text[at++] = c; });
  return text;
}

// An id as the JSON readers read one to an unsigned 32-bit number: digits without a leading
// zero, no sign, fraction or exponent.
Result<std::uint32_t> id_member(const Members& found, Member member) {
  const auto& written = found[member];
  if (!written)
    return fail("the message has no member " + name_of(member));
  std::uint32_t value = 0;
  const char* first = written->data();
  const char* last = first + written->size();
  const bool digits = std::all_of(first, last, [](char c) { return c >= '0' && c <= '9'; });
  const auto [end, error] = std::from_chars(first, last, value);
  if (!digits || (written->size() > 1 && *first == '0') || error != std::errc() || end != last)
    return fail("the member " + name_of(member) + " must be an unsigned 32-bit number");
  return value;
}

}  // namespace

Result<PostEnvelope> read_post_envelope(std::string_view text) {
  if (text.size() > kMaxRequestBytes)
    return message_too_large();
  const Members found = VANTOREL_TRY(Scanner(text).members());
  const StringMember identifier = VANTOREL_TRY(string_member(found, kCmd));
  const std::uint32_t callback = VANTOREL_TRY(id_member(found, kCallback));
  const std::uint32_t error = VANTOREL_TRY(id_member(found, kError));
  const StringMember key = VANTOREL_TRY(string_member(found, kKey));
  return PostEnvelope{decoded(identifier), callback, error, decoded(key)};
}

CommandRequest envelope_request(PostEnvelope envelope, std::string page_url) {
  CommandRequest request;
  request.identifier = std::move(envelope.identifier);
  request.callback = envelope.callback;
  request.error = envelope.error;
  request.page_url = std::move(page_url);
  request.body.emplace<nlohmann::json>(nullptr);
  request.invoke_key = std::move(envelope.invoke_key);
  return request;
}

}  // namespace vantorel
