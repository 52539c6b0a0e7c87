// The About panel: AppKit's standard panel with the options the core gives.
#pragma once

#include "desktop/desktop.hpp"

namespace vantorel::mac {

void show_about_panel(const desktop::AboutInfo& info);

}  // namespace vantorel::mac
