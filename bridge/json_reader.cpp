#include "bridge/json_reader.hpp"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <system_error>
#include <utility>

#include "base/json_depth.hpp"
#include "content/text_decoding.hpp"

namespace vantorel {
namespace {

using nlohmann::json;

class Reader {
 public:
  Reader(std::string_view text, std::size_t depth_limit)
      : at_(text.data()), end_(text.data() + text.size()), depth_limit_(depth_limit) {}

  std::optional<json> document() {
    json value;
    if (!read_value(value, 0) || !at_end())
      return std::nullopt;
    return value;
  }

  std::optional<ObjectWithText> object_keeping(std::string_view kept_member) {
    kept_member_ = kept_member;
    ObjectWithText read;
    skip_space();
    if (at_ == end_ || *at_ != '{' || !read_object(read.object, 1) || !at_end())
      return std::nullopt;
    read.value = kept_;
    return read;
  }

 private:
  bool at_end() {
    skip_space();
    return at_ == end_;
  }

  void skip_space() {
    while (at_ != end_ && (*at_ == ' ' || *at_ == '\n' || *at_ == '\r' || *at_ == '\t'))
      ++at_;
  }

  bool take(char c) {
    skip_space();
    if (at_ == end_ || *at_ != c)
      return false;
    ++at_;
    return true;
  }

  bool read_value(json& out, std::size_t depth) {
    skip_space();
    if (at_ == end_)
      return false;
    switch (*at_) {
      case '[':
        return read_array(out, depth + 1);
      case '{':
        return read_object(out, depth + 1);
      case '"': {
        std::string text;
        if (!read_string(text))
          return false;
        out = std::move(text);
        return true;
      }
      case 't':
        return read_word("true", out, true);
      case 'f':
        return read_word("false", out, false);
      case 'n':
        return read_word("null", out, nullptr);
      default:
        return read_number(out);
    }
  }

  // Checks the value at the reading position and moves past it, building nothing.
  bool check_value(std::size_t depth) {
    skip_space();
    if (at_ == end_)
      return false;
    switch (*at_) {
      case '[':
      case '{': {
        const char close = *at_ == '[' ? ']' : '}';
        if (depth + 1 > depth_limit_)
          return false;
        ++at_;
        if (take(close))
          return true;
        do {
          if (close == '}') {
            skip_space();
            if (at_ == end_ || *at_ != '"' || !check_string() || !take(':'))
              return false;
          }
          if (!check_value(depth + 1))
            return false;
        } while (take(','));
        return take(close);
      }
      case '"':
        return check_string();
      case 't':
        return skip_word("true");
      case 'f':
        return skip_word("false");
      case 'n':
        return skip_word("null");
      default: {
        json number;
        return read_number(number);
      }
    }
  }

  bool check_string() {
    std::string_view ignored;
    return scan_string(ignored);
  }

  bool skip_word(std::string_view word) {
    if (static_cast<std::size_t>(end_ - at_) < word.size() ||
        std::string_view(at_, word.size()) != word)
      return false;
    at_ += word.size();
    return true;
  }

  template <class Value>
  bool read_word(std::string_view word, json& out, Value value) {
    if (!skip_word(word))
      return false;
    out = value;
    return true;
  }

  bool read_array(json& out, std::size_t depth) {
    if (depth > depth_limit_)
      return false;
    ++at_;  // [
    json::array_t items;
    if (take(']')) {
      out = std::move(items);
      return true;
    }
    do {
      if (!read_value(items.emplace_back(), depth))
        return false;
    } while (take(','));
    if (!take(']'))
      return false;
    out = std::move(items);
    return true;
  }

  bool read_object(json& out, std::size_t depth) {
    if (depth > depth_limit_)
      return false;
    ++at_;  // {
    json::object_t members;
    if (take('}')) {
      out = std::move(members);
      return true;
    }
    do {
      std::string key;
      skip_space();
      if (at_ == end_ || *at_ != '"' || !read_string(key) || !take(':'))
        return false;
      if (depth == 1 && kept_member_ && key == *kept_member_) {
        skip_space();
        const char* start = at_;
        if (!check_value(depth))
          return false;
        kept_ = std::string_view(start, static_cast<std::size_t>(at_ - start));  // the last counts
        continue;
      }
      json value;
      if (!read_value(value, depth))
        return false;
      members.insert_or_assign(std::move(key), std::move(value));  // the last of a name counts
    } while (take(','));
    if (!take('}'))
      return false;
    out = std::move(members);
    return true;
  }

  // A string of plain characters and well-formed UTF-8; one with an escape, a control character
  // or anything else is left to the general reader.
  bool read_string(std::string& out) {
    std::string_view text;
    if (!scan_string(text))
      return false;
    out.assign(text);
    return true;
  }

  // Moves past the string at the reading position; `text` is what stands between its quotes.
  bool scan_string(std::string_view& text) {
    const char* start = ++at_;  // "
    while (at_ != end_) {
      const auto c = static_cast<unsigned char>(*at_);
      if (c == '"') {
        text = std::string_view(start, static_cast<std::size_t>(at_ - start));
        ++at_;
        return true;
      }
      if (c == '\\' || c < 0x20)
        return false;
      if (c < 0x80) {
        ++at_;
      } else {
        const std::size_t length =
            utf8_sequence_length(std::string_view(at_, static_cast<std::size_t>(end_ - at_)), 0);
        if (length == 0)
          return false;
        at_ += length;
      }
    }
    return false;
  }

  // A number as JSON writes it: an integer becomes an unsigned or, with a minus, a signed
  // number; one with a fraction or an exponent, or too large for 64 bits, a double.
  bool read_number(json& out) {
    const char* start = at_;
    const bool negative = at_ != end_ && *at_ == '-';
    if (negative)
      ++at_;
    if (at_ == end_ || !is_digit(*at_))
      return false;
    if (*at_ == '0')
      ++at_;
    else
      skip_digits();
    bool integer = true;
    if (at_ != end_ && *at_ == '.') {
      integer = false;
      ++at_;
      if (at_ == end_ || !is_digit(*at_))
        return false;
      skip_digits();
    }
    if (at_ != end_ && (*at_ == 'e' || *at_ == 'E')) {
      integer = false;
      ++at_;
      if (at_ != end_ && (*at_ == '+' || *at_ == '-'))
        ++at_;
      if (at_ == end_ || !is_digit(*at_))
        return false;
      skip_digits();
    }
    if (integer) {
      if (negative) {
        std::int64_t value = 0;
        if (std::from_chars(start, at_, value).ec == std::errc()) {
          out = value;
          return true;
        }
      } else {
        std::uint64_t value = 0;
        if (std::from_chars(start, at_, value).ec == std::errc()) {
          out = value;
          return true;
        }
      }
    }
    double value = 0;
    const auto [end, error] = std::from_chars(start, at_, value);
    if (error != std::errc() || end != at_ || !std::isfinite(value))
      return false;  // out of range, either way: the general reader decides
    out = value;
    return true;
  }

  static bool is_digit(char c) { return c >= '0' && c <= '9'; }

  void skip_digits() {
    while (at_ != end_ && is_digit(*at_))
      ++at_;
  }

  const char* at_;
  const char* end_;
  std::size_t depth_limit_;
  std::optional<std::string_view> kept_member_;  // the top-level member only checked
  std::optional<std::string_view> kept_;         // its text
};

}  // namespace

Result<nlohmann::json> read_json_text(std::string_view text, std::size_t depth_limit) {
  // Most texts a page sends are read at once; the rest, errors among them, the general reader
  // decides and explains.
  if (auto value = read_json_fast(text, depth_limit))
    return std::move(*value);
  if (json_nests_deeper_than(text, depth_limit))
    return fail("JSON nests deeper than " + std::to_string(depth_limit) + " levels");
  // The general reader takes a NUL between values for the end of its input, as for a C string,
  // and reads "{}\0garbage" as "{}" (its only way to stop before the end: it refuses whatever
  // else follows the value). No NUL may stand anywhere in JSON, so such a text is refused here.
  if (const void* nul = std::memchr(text.data(), '\0', text.size()); nul != nullptr) {
    const auto at = static_cast<const char*>(nul) - text.data();
    return fail("JSON holds a NUL character at byte " + std::to_string(at));
  }
  try {
    return json::parse(text);
  } catch (const json::exception& error) {
    return fail(error.what());
  }
}

std::optional<nlohmann::json> read_json_fast(std::string_view text, std::size_t depth_limit) {
  return Reader(text, depth_limit).document();
}

std::optional<ObjectWithText> read_json_object_fast(std::string_view text, std::size_t depth_limit,
                                                    std::string_view kept_member) {
  return Reader(text, depth_limit).object_keeping(kept_member);
}

}  // namespace vantorel
