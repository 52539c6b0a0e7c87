// The languages editable fields are spell-checked in: those of the user's locale, as the
// desktop lists its names ("de_CH.UTF-8", "de_CH", "de", …, "C" last; GLib's language names),
// each once, as "lang_COUNTRY" where the locale names a country, else "lang". A language listed
// only without a country is kept ("fr" from LANGUAGE=fr). The C and POSIX locales name no
// language; with nothing else the fields are checked in English ("en_US"), the language the
// program itself speaks.
#pragma once

#include <string>
#include <vector>

namespace vantorel::desktop {

std::vector<std::string> spelling_languages(const std::vector<std::string>& locale_names);

}  // namespace vantorel::desktop
