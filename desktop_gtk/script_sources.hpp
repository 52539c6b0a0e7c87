// The GTK layer's own page script, written in desktop_gtk/scripts/ and compiled in as it is
// written; the build writes its definition with tools/embed_scripts.py.
#pragma once

#include <string_view>

namespace vantorel::gtk::script_sources {

// Goes back and forward on Alt+Left and Alt+Right that the page left alone. Runs in the shell's
// own script world (kShellWorld in webview.cpp), which pages cannot reach.
extern const std::string_view kHistoryKeys;

}  // namespace vantorel::gtk::script_sources
