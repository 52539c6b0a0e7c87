/*
 * Turns a version text into a SemanticVersion and back, and pairs a parsed version with the
 * product name of a settings record. The text is taken apart from its right end: build metadata
 * first, then the pre-release, and what remains must be the three numbers. Sections are split into
 * views of the caller's text and copied into strings only once they are accepted. The functions
 * share no state, and faults come back as Result errors that name the section at fault.
 */
#include "config/package_identity.hpp"

#include <charconv>
#include <limits>

namespace vantorel {
namespace {

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// Plain range comparisons do not depend on the locale, and they refuse every byte outside ASCII
// whether char is signed or not.
bool is_identifier_char(char c) {
  return is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
}

// True for an empty text as well, so both callers refuse empty pieces before they ask.
bool all_digits(std::string_view text) {
  for (char c : text) {
    if (!is_digit(c))
      return false;
  }
  return true;
}

// Splits at every `separator`, keeping empty pieces so that "a..b" is seen as faulty.
std::vector<std::string_view> split(std::string_view text, char separator) {
  // The pieces are views into `text` and must not outlive its characters. A text with n separators
  // gives n + 1 pieces: "1.2." gives "1", "2" and "", and an empty text gives one empty piece.
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  for (;;) {
    std::size_t end = text.find(separator, start);
    if (end == std::string_view::npos) {
      pieces.push_back(text.substr(start));
      return pieces;
    }
    pieces.push_back(text.substr(start, end - start));
    start = end + 1;
  }
}

// A numeric part of the version core: digits only, no leading zero, and it must fit the field.
Result<std::uint64_t> parse_number(std::string_view text, std::string_view what) {
  const std::string name(what);
  if (text.empty())
    return fail("the " + name + " version is empty");
  if (!all_digits(text)) {
    return fail("the " + name + " version \"" + std::string(text) + "\" is not a number");
  }
  // The length test lets a lone "0" through while "01" is refused.
  if (text.size() > 1 && text[0] == '0') {
    return fail("the " + name + " version \"" + std::string(text) + "\" has a leading zero");
  }
  std::uint64_t value = 0;
  auto [end, code] = std::from_chars(text.data(), text.data() + text.size(), value);
  // With only digits left, the failure that remains is overflow: 18446744073709551615 still fits
  // and 18446744073709551616 does not.
  if (code != std::errc() || end != text.data() + text.size()) {
    return fail("the " + name + " version \"" + std::string(text) + "\" is larger than " +
                std::to_string(std::numeric_limits<std::uint64_t>::max()));
  }
  return value;
}

// Pre-release identifiers: non-empty, [0-9A-Za-z-], and numeric ones without leading zeros.
// Build identifiers follow the same rule except that leading zeros are allowed.
enum class LeadingZeros { Refused, Allowed };

Result<std::vector<std::string>> parse_identifiers(std::string_view text, std::string_view what,
                                                   LeadingZeros leading_zeros) {
  const std::string name(what);
  std::vector<std::string> identifiers;
  // An empty section yields one empty piece, so "1.0.0-" and "1.0.0+" fail here instead of
  // counting as versions without that section.
  for (std::string_view piece : split(text, '.')) {
    if (piece.empty())
      return fail("the " + name + " has an empty identifier");
    for (char c : piece) {
      if (!is_identifier_char(c)) {
        return fail("the " + name + " identifier \"" + std::string(piece) +
                    "\" may hold only ASCII letters, digits and \"-\"");
      }
    }
    // In a pre-release "0" and "0a" pass and "01" fails; build metadata may hold "001".
    if (leading_zeros == LeadingZeros::Refused && piece.size() > 1 && piece[0] == '0' &&
        all_digits(piece)) {
      return fail("the " + name + " identifier \"" + std::string(piece) +
                  "\" is numeric and has a leading zero");
    }
    identifiers.emplace_back(piece);
  }
  return identifiers;
}

std::string join(const std::vector<std::string>& pieces) {
  std::string text;
  for (const auto& piece : pieces) {
    // The dot depends on the text so far, not on an index, which works because parsed identifiers
    // are never empty.
    if (!text.empty())
      text += '.';
    text += piece;
  }
  return text;
}

Result<SemanticVersion> parse_version(std::string_view text) {
  SemanticVersion version;
  // The build metadata starts at the first "+", the pre-release at the first "-" before it: the
  // version core holds neither character, while both sections may hold "-".
  std::string_view rest = text;
  // "1.2.3-rc.1+b-7" gives the build "b-7" and leaves "1.2.3-rc.1", from which the next step takes
  // "rc.1" and leaves "1.2.3". Cutting the build off first matters for "1.2.3+b-7", whose "-"
  // would otherwise look like the start of a pre-release.
  if (auto plus = rest.find('+'); plus != std::string_view::npos) {
    version.build = VANTOREL_TRY(
        parse_identifiers(rest.substr(plus + 1), "build metadata", LeadingZeros::Allowed));
    rest = rest.substr(0, plus);
  }
  if (auto minus = rest.find('-'); minus != std::string_view::npos) {
    version.pre_release = VANTOREL_TRY(
        parse_identifiers(rest.substr(minus + 1), "pre-release", LeadingZeros::Refused));
    rest = rest.substr(0, minus);
  }
  auto core = split(rest, '.');
  if (core.size() != 3)
    return fail("expected MAJOR.MINOR.PATCH");
  version.major = VANTOREL_TRY(parse_number(core[0], "major"));
  version.minor = VANTOREL_TRY(parse_number(core[1], "minor"));
  version.patch = VANTOREL_TRY(parse_number(core[2], "patch"));
  return version;
}

}  // namespace

Result<SemanticVersion> SemanticVersion::parse(std::string_view text) {
  auto version = parse_version(text);
  if (!version) {
    // The inner message names only the faulty section, so the whole text is put in front of it.
    return fail("invalid version \"" + std::string(text) + "\": " + version.error().message);
  }
  return version;
}

std::string SemanticVersion::to_string() const {
  std::string text =
      std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
  // An empty list leaves out its sign too, so a text that parsed is written back exactly as it
  // was.
  if (!pre_release.empty())
    text += "-" + join(pre_release);
  if (!build.empty())
    text += "+" + join(build);
  return text;
}

Result<PackageIdentity> package_identity(const SettingsRecord& settings) {
  if (!settings.product_name)
    return fail("the settings record has no product name");
  if (!settings.version)
    return fail("the settings record has no version");
  auto version = SemanticVersion::parse(*settings.version);
  if (!version)
    return version.error();
  // Only the name and the version come from the record; the other three fields are the same for
  // every record.
  return PackageIdentity{
      .name = *settings.product_name,
      .version = std::move(*version),
      .authors = "Vantorel",
      .description = "Vantorel",
      .package_name = "vantorel",
  };
}

std::string_view vantorel_version() {
  return VANTOREL_SHELL_VERSION;
}

}  // namespace vantorel
