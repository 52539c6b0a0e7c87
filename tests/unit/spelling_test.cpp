#include "desktop/spelling.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vantorel::desktop {
namespace {

using Names = std::vector<std::string>;

TEST(Spelling, TheLocalesLanguagesOnceEachWithTheirCountryWhereNamed) {
  struct Case {
    Names names;  // as GLib lists them for the environment
    Names languages;
  };
  const Case cases[] = {
      {{"en_US.UTF-8", "en_US", "en.UTF-8", "en", "C"}, {"en_US"}},
      {{"de_CH.UTF-8@euro", "de_CH.UTF-8", "de_CH", "de", "C"}, {"de_CH"}},
      // LANGUAGE=fr:de_AT lists two languages, the first without a country.
      {{"fr", "de_AT", "de", "C"}, {"fr", "de_AT"}},
      // A country named after the bare language takes its place.
      {{"pt", "pt_BR", "C"}, {"pt_BR"}},
      // The C and POSIX locales name no language: English, the program's own.
      {{"C.UTF-8", "C"}, {"en_US"}},
      {{"POSIX"}, {"en_US"}},
      {{}, {"en_US"}},
      // What is no language name is passed over.
      {{"../../etc", "EN_us", "x", "C"}, {"en_US"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(spelling_languages(c.names), c.languages) << ::testing::PrintToString(c.names);
  }
}

}  // namespace
}  // namespace vantorel::desktop
