// The failure page's style and script, written in shell/failure_page/ and compiled in as they are
// written; the build writes their definitions with tools/embed_scripts.py. They reach a page only
// as the failure page's own inline elements: no scheme serves them, so no page can load them as
// files of the shell's.
#pragma once

#include <string_view>

namespace vantorel::failure_page_sources {

// A template whose __RENDER_NAME__ tokens failure_page.cpp fills in with the page's colours.
extern const std::string_view kStyle;
// Counts down to the next try, and tries now on the button: the failed page is loaded in place
// of this one, so the back/forward list keeps one entry for it.
extern const std::string_view kScript;

}  // namespace vantorel::failure_page_sources
