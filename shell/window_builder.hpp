// Turns a window's settings into what the desktop needs to build the window and its web view:
// the window's options (placement and sizes on its monitor), the web view's options (its URL and
// the settings that shape it; the caller adds scripts, scheme handlers and hooks), and where the
// web view keeps its site data.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "config/user_dirs.hpp"
#include "config/window_settings.hpp"
#include "desktop/desktop.hpp"

namespace vantorel {

// The window's options for the monitor it opens on: its size (and its minimum size) made to fit
// that monitor's work area with the desktop's frame around it, less the `preventOverflow`
// margin when one is asked for; its position centred in the work area when `center` asks for
// it, else `x`/`y` when both are given. Without a monitor, the settings as they are.
desktop::WindowOptions window_options(const WindowSettings& settings,
                                      const std::optional<desktop::MonitorInfo>& monitor);

// The web view's options from the window's settings: its URL (an app path becomes an app-scheme
// URL) and the settings that shape the web view on a desktop. The caller adds its own page
// scripts, scheme handlers and hooks.
desktop::WebviewOptions webview_options(const WindowSettings& settings, bool web_automation);

// Where the web view keeps its site data: nowhere (memory only) for an incognito window; the
// window's data directory, with its caches in "cache" inside it; else "webkit" in the
// application's data and cache directories. Without per-user directories nothing can be kept
// and the panel still runs, as in an incognito window.
std::optional<desktop::SiteDataDirectories> site_data_directories(
    const WindowSettings& settings, const Result<UserDirectories>& user_dirs);

}  // namespace vantorel
