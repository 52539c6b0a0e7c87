/*
 * Turns one JSON value at a time into a typed setting, or into a Problem saying what the value
 * must be and what came instead. The overloads of read choose their checks by the type of out; the
 * compound ones call the plain ones for their parts, and each part's place is put in front of the
 * place already found, so a path grows from the innermost value outwards. Types are tested before
 * get or get_ref, because nlohmann::json throws on a mismatch. A failed read may leave out partly
 * written, so its content counts only after success.
 */
#include "config/window_settings_values.hpp"

#include <cmath>
#include <limits>

#include "base/hex.hpp"

namespace vantorel::json_values {

// The replace handler turns invalid UTF-8 into U+FFFD; the default strict handler would throw
// while an error message is being built. Indent -1 keeps the text on one line.
std::string quoted(const json& value) {
  return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

std::string describe(const json& value) {
  switch (value.type()) {
    case json::value_t::null:
      return "null";
    case json::value_t::boolean:
      return "a boolean";
    case json::value_t::string:
      return "a string";
    // The three storage forms count as one kind, since JSON text knows only numbers: 7, -7 and 7.5
    // are described alike.
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
    case json::value_t::number_float:
      return "a number";
    case json::value_t::object:
      return "an object";
    case json::value_t::array:
      return "an array";
    // What remains is binary and discarded values, which no JSON literal spells.
    default:
      return "an unreadable value";
  }
}

namespace {

// The problem concerns the value itself, so its place stays empty and the caller adds one.
Read expected(std::string_view what, const json& value) {
  return Problem{"", "must be " + std::string(what) + ", got " + describe(value)};
}

// Places a problem of a part of a value under the name of that part.
Read inside(const std::string& where, Read part) {
  if (part)
    return part;
  // The outer name goes in front. A bad second item of a color inside window effects is placed
  // twice: first as "[1]", then as ".color[1]".
  return Problem{where + part.error().where, part.error().what};
}

// Changes A to Z alone, so the result does not depend on the locale and the bytes of multi-byte
// UTF-8 characters pass through unchanged.
std::string ascii_lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

// A whole number from 0 to `max`.
Read read_whole(const json& value, std::uint64_t max, std::uint64_t& out) {
  const std::string what = "must be a whole number from 0 to " + std::to_string(max);
  if (!value.is_number())
    return Problem{"", what + ", got " + describe(value)};
  // is_number_integer() is true for unsigned numbers as well, so this test comes first and the
  // next branch sees signed storage only.
  if (value.is_number_unsigned()) {
    // Stored before the range is checked, so callers pass a scratch variable and narrow it after
    // success.
    out = value.get<std::uint64_t>();
    if (out <= max)
      return {};
  } else if (value.is_number_integer()) {
    // Parsed text gives unsigned numbers; values built in code may be signed and yet in range.
    const std::int64_t signed_value = value.get<std::int64_t>();
    // The sign is tested before the cast, which would turn -1 into the largest 64-bit number.
    if (signed_value >= 0 && static_cast<std::uint64_t>(signed_value) <= max) {
      out = static_cast<std::uint64_t>(signed_value);
      return {};
    }
  } else if (value.is_number_float()) {
    double number = value.get<double>();
    // floor() equals the number only when there is no fraction: 255.0 passes, 254.5 does not. NaN
    // fails the comparison and infinity the upper bound. The limits used here, 255 and 4294967295,
    // are exact as doubles, and the range test keeps the cast below well defined.
    if (std::floor(number) == number && number >= 0 && number <= static_cast<double>(max)) {
      out = static_cast<std::uint64_t>(number);
      return {};
    }
  }
  // Negative integers, fractions and numbers above the range.
  return Problem{"", what + ", got " + quoted(value)};
}

// A string that must be one of a fixed set of words, spelled exactly.
template <class Enum, std::size_t N>
Read read_word(const json& value, const std::pair<std::string_view, Enum> (&words)[N], Enum& out) {
  std::string what = "must be ";
  for (std::size_t i = 0; i < N; ++i) {
    // Commas between the words and "or" before the last: "disabled", "suspend" or "throttle".
    if (i > 0)
      what += (i + 1 == N) ? " or " : ", ";
    what += "\"" + std::string(words[i].first) + "\"";
  }
  if (!value.is_string())
    return Problem{"", what + ", got " + describe(value)};
  for (const auto& [word, meaning] : words) {
    if (value.get_ref<const std::string&>() == word) {
      out = meaning;
      return {};
    }
  }
  return Problem{"", what + ", got " + quoted(value)};
}

// Two digits make one byte: "80" gives 8 * 16 + 0 = 128. A negative digit value marks a character
// that is no hex digit and fails the whole byte.
std::optional<std::uint8_t> hex_byte(char high, char low) {
  const int h = hex_digit_value(high), l = hex_digit_value(low);
  if (h < 0 || l < 0)
    return std::nullopt;
  return static_cast<std::uint8_t>(h * 16 + l);
}

// Objects with fixed members: refuses members it does not know and reports missing ones.
Read unknown_members(const json& object, std::initializer_list<std::string_view> known) {
  // The first unknown key ends the search. Callers run this before they look for required members,
  // so {"X": 1, "y": 2} is reported as having an unknown key "X", not as missing "x".
  for (const auto& [key, member] : object.items()) {
    bool found = false;
    for (std::string_view name : known)
      found = found || key == name;
    if (!found)
      return Problem{"", "has an unknown key \"" + key + "\""};
  }
  return {};
}

// An absent member leaves out as the caller initialised it, which is how defaults survive. A
// member that is present, even as null, goes to the reader for T, and only the std::optional
// reader accepts null. That overload must already be declared above this template, as the header
// does for the types here.
template <class T>
Read optional_member(const json& object, const char* name, T& out) {
  auto member = object.find(name);
  if (member == object.end())
    return {};
  return inside(std::string(".") + name, read(*member, out));
}

// Absence is a problem of the object, so the message names the member and the place stays empty; a
// bad value is placed under the member's own name, as in ".width".
template <class T>
Read required_member(const json& object, const char* name, T& out) {
  auto member = object.find(name);
  if (member == object.end())
    return Problem{"", "is missing \"" + std::string(name) + "\""};
  return inside(std::string(".") + name, read(*member, out));
}

}  // namespace

// ---- Plain values ----

Read read(const json& value, bool& out) {
  if (!value.is_boolean())
    return expected("a boolean", value);
  out = value.get<bool>();
  return {};
}

Read read(const json& value, double& out) {
  if (!value.is_number())
    return expected("a number", value);
  // Every number of the window settings is a length or a position in logical points. Far past
  // any screen, a value is a mistake, and it would overflow the desktop's integer pixels.
  const double number = value.get<double>();
  // NaN compares false with everything, so the size test alone would let it through. Both limits
  // are included: 100000 passes, 100000.5 does not.
  if (!std::isfinite(number) || std::fabs(number) > kMaxPoints) {
    return Problem{"", "must be a number from -" + std::to_string(kMaxPoints) + " to " +
                           std::to_string(kMaxPoints) + ", got " + quoted(value)};
  }
  out = number;
  return {};
}

// Has a name of its own because lengths and positions are both double, which overloads cannot tell
// apart. The general reader settles type and size first, leaving only the sign: 0 passes, -0.5 is
// refused.
Read read_length(const json& value, double& out) {
  double number = 0;
  VANTOREL_TRY(read(value, number));
  if (number < 0) {
    return Problem{
        "", "must be a number from 0 to " + std::to_string(kMaxPoints) + ", got " + quoted(value)};
  }
  out = number;
  return {};
}

Read read(const json& value, std::string& out) {
  if (!value.is_string())
    return expected("a string", value);
  out = value.get_ref<const std::string&>();
  return {};
}

// The range is checked at 64 bits before narrowing, so 256 is refused and does not wrap to 0.
Read read(const json& value, std::uint8_t& out) {
  std::uint64_t whole = 0;
  VANTOREL_TRY(read_whole(value, 255, whole));
  out = static_cast<std::uint8_t>(whole);
  return {};
}

Read read(const json& value, std::uint32_t& out) {
  std::uint64_t whole = 0;
  VANTOREL_TRY(read_whole(value, std::numeric_limits<std::uint32_t>::max(), whole));
  out = static_cast<std::uint32_t>(whole);
  return {};
}

// ---- Words ----

Read read(const json& value, WebviewUrl& out) {
  std::string text;
  VANTOREL_TRY(read(value, text));
  // Any JSON string gets this far; sorting it into a kind of URL is left to the classifier.
  out = classify_webview_url(text);
  return {};
}

Read read(const json& value, Theme& out) {
  std::string word;
  VANTOREL_TRY(read(value, word));
  // An unfamiliar word is no error: "DARK" gives Dark and "blue" gives Light.
  out = ascii_lower(word) == "dark" ? Theme::Dark : Theme::Light;
  return {};
}

Read read(const json& value, TitleBarStyle& out) {
  std::string word;
  VANTOREL_TRY(read(value, word));
  const std::string lower = ascii_lower(word);
  if (lower == "transparent") {
    out = TitleBarStyle::Transparent;
  } else if (lower == "overlay") {
    out = TitleBarStyle::Overlay;
  } else {
    out = TitleBarStyle::Visible;
  }
  return {};
}

// Unlike the theme and title bar words, these are matched with their case: "Suspend" is refused.
Read read(const json& value, BackgroundThrottling& out) {
  static constexpr std::pair<std::string_view, BackgroundThrottling> kWords[] = {
      {"disabled", BackgroundThrottling::Disabled},
      {"suspend", BackgroundThrottling::Suspend},
      {"throttle", BackgroundThrottling::Throttle},
  };
  return read_word(value, kWords, out);
}

Read read(const json& value, ScrollBarStyle& out) {
  static constexpr std::pair<std::string_view, ScrollBarStyle> kWords[] = {
      {"default", ScrollBarStyle::Default},
      {"fluentOverlay", ScrollBarStyle::FluentOverlay},
  };
  return read_word(value, kWords, out);
}

// ---- Compound values ----

Read read(const json& value, Color& out) {
  const std::string what =
      "must be \"#rrggbb\", \"#rrggbbaa\" or an array of 3 or 4 whole numbers from 0 to 255";
  if (value.is_string()) {
    const std::string& text = value.get_ref<const std::string&>();
    if ((text.size() == 7 || text.size() == 9) && text[0] == '#') {
      // Alpha starts at 255, so "#336699" becomes 51, 102, 153, 255.
      std::uint8_t parts[4] = {0, 0, 0, 255};
      bool ok = true;
      // Pairs start at offsets 1, 3, 5 and 7. With 7 characters the fourth test is 7 < 7, so alpha
      // keeps its default; with 9 it is 7 < 9 and alpha is read.
      for (std::size_t i = 0; 1 + 2 * i < text.size() && ok; ++i) {
        auto byte = hex_byte(text[1 + 2 * i], text[2 + 2 * i]);
        ok = byte.has_value();
        if (ok)
          parts[i] = *byte;
      }
      if (ok) {
        out = Color{parts[0], parts[1], parts[2], parts[3]};
        return {};
      }
    }
    return Problem{"", what + ", got " + quoted(value)};
  }
  if (value.is_array()) {
    // This also bounds the loop below, which writes into the four slots of parts.
    if (value.size() != 3 && value.size() != 4) {
      return Problem{"", what + ", got an array of " + std::to_string(value.size()) + " items"};
    }
    std::uint8_t parts[4] = {0, 0, 0, 255};
    for (std::size_t i = 0; i < value.size(); ++i) {
      // [10, 300, 0] stops at the second item, placed at "[1]" with "got 300".
      VANTOREL_TRY(inside("[" + std::to_string(i) + "]", read(value[i], parts[i])));
    }
    out = Color{parts[0], parts[1], parts[2], parts[3]};
    return {};
  }
  return Problem{"", what + ", got " + describe(value)};
}

Read read(const json& value, std::array<std::uint8_t, 16>& out) {
  // The exact length matters because the loop below indexes the JSON array by the size of out.
  if (!value.is_array() || value.size() != out.size()) {
    const std::string got = value.is_array()
                                ? "an array of " + std::to_string(value.size()) + " items"
                                : describe(value);
    return Problem{"", "must be an array of 16 whole numbers from 0 to 255, got " + got};
  }
  for (std::size_t i = 0; i < out.size(); ++i) {
    VANTOREL_TRY(inside("[" + std::to_string(i) + "]", read(value[i], out[i])));
  }
  return {};
}

Read read(const json& value, Position& out) {
  if (!value.is_object())
    return expected("an object {\"x\": number, \"y\": number}", value);
  VANTOREL_TRY(unknown_members(value, {"x", "y"}));
  VANTOREL_TRY(required_member(value, "x", out.x));
  return required_member(value, "y", out.y);
}

Read read(const json& value, PreventOverflow& out) {
  if (value.is_boolean()) {
    out = value.get<bool>();
    return {};
  }
  if (!value.is_object()) {
    return expected("true, false or an object {\"width\": number, \"height\": number}", value);
  }
  // Filled aside and stored once both members are read, so a failure leaves out untouched.
  OverflowMargin margin;
  VANTOREL_TRY(unknown_members(value, {"width", "height"}));
  VANTOREL_TRY(required_member(value, "width", margin.width));
  VANTOREL_TRY(required_member(value, "height", margin.height));
  out = margin;
  return {};
}

Read read(const json& value, std::vector<std::string>& out) {
  if (!value.is_array())
    return expected("an array of strings", value);
  // Emptied first, so the list replaces what out held. Order and duplicates are kept.
  out.clear();
  for (std::size_t i = 0; i < value.size(); ++i) {
    std::string item;
    VANTOREL_TRY(inside("[" + std::to_string(i) + "]", read(value[i], item)));
    out.push_back(std::move(item));
  }
  return {};
}

Read read(const json& value, WindowEffects& out) {
  if (!value.is_object())
    return expected("an object", value);
  VANTOREL_TRY(unknown_members(value, {"effects", "state", "radius", "color"}));
  // Missing members keep the defaults of a fresh WindowEffects, whatever out held before, so {} is
  // valid and resets it.
  WindowEffects effects;
  VANTOREL_TRY(optional_member(value, "effects", effects.effects));
  VANTOREL_TRY(optional_member(value, "state", effects.state));
  VANTOREL_TRY(optional_member(value, "radius", effects.radius));
  VANTOREL_TRY(optional_member(value, "color", effects.color));
  out = std::move(effects);
  return {};
}

}  // namespace vantorel::json_values
