/*
 * Turns locale names into the list of spelling languages, in the order given and with one entry
 * per language. Names that are no language are dropped, and the result is never empty.
 */
#include "desktop/spelling.hpp"

#include <algorithm>
#include <string_view>

namespace vantorel::desktop {
namespace {

// "de_CH.UTF-8@euro" -> "de_CH"; "" for a name that is no language.
std::string language_of(std::string_view name) {
  name = name.substr(0, name.find_first_of(".@"));
  if (name.empty() || name == "C" || name == "POSIX")
    return {};
  const std::string_view language = name.substr(0, name.find('_'));
  const bool letters =
      std::all_of(language.begin(), language.end(), [](char c) { return c >= 'a' && c <= 'z'; });
  // Only the part before "_" is checked, so "pt_BR" passes whole while "english" is too long. The
  // size test also rejects "_DE", whose empty language part passes the letter test.
  if (!letters || language.size() < 2 || language.size() > 3)
    return {};
  return std::string(name);
}

std::string_view language_part(std::string_view tag) {
  return tag.substr(0, tag.find('_'));
}

}  // namespace

std::vector<std::string> spelling_languages(const std::vector<std::string>& locale_names) {
  std::vector<std::string> languages;
  for (const std::string& name : locale_names) {
    std::string tag = language_of(name);
    if (tag.empty())
      continue;
    // "de" after "de_CH" adds nothing; "de_CH" after "de" is more exact and takes its place.
    const auto same = std::find_if(languages.begin(), languages.end(), [&](const std::string& l) {
      return language_part(l) == language_part(tag);
    });
    // A replacement keeps the earlier place: "de", "en_GB", "de_CH" gives "de_CH", "en_GB".
    // Between two regions the first stays, so "de_AT" after "de_CH" is dropped.
    if (same == languages.end()) {
      languages.push_back(std::move(tag));
    } else if (same->find('_') == std::string::npos && tag.find('_') != std::string::npos) {
      *same = std::move(tag);
    }
  }
  if (languages.empty())
    languages.emplace_back("en_US");
  return languages;
}

}  // namespace vantorel::desktop
