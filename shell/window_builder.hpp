// Turns a window's settings into what the desktop needs to build the window and its web view:
// placement, sizes and abilities for the window; options and hooks for the web view.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "config/window_settings.hpp"
#include "desktop/desktop.hpp"

namespace vantorel {

// The window's options, with the initial position chosen by the placement rules: `x`/`y` when
// both are given, else centring on the primary monitor's work area when `center` (or
// `preventOverflow`) asks for it.
desktop::WindowOptions window_options(const WindowSettings& settings,
                                      const std::optional<desktop::MonitorInfo>& monitor);

// What the core contributes to a web view besides the settings.
struct WebviewHooks {
  std::vector<desktop::PageScript> page_scripts;  // after the message-channel script
  std::vector<desktop::SchemeEndpoint> scheme_handlers;
  std::function<void(const std::string& url, const std::string& message)> on_message;
  std::function<desktop::NavigationDecision(const std::string& url)> on_navigation;
  std::function<void(desktop::PageLoadEvent, const std::string& url)> on_page_load;
  std::function<void()> on_web_process_terminated;
};

// The web view's options: its URL (an app path becomes an app-scheme URL), the message-channel
// script first and then the hooks' page scripts, and the settings that shape the web view.
desktop::WebviewOptions webview_options(const WindowSettings& settings, WebviewHooks hooks,
                                        bool web_automation);

// The environment variable that asks for web automation when set to exactly "true".
inline constexpr const char* kWebAutomationVariable = "VANTOREL_WEB_AUTOMATION";

// The message-channel script: defines window.ipc, whose postMessage hands a text to the "ipc"
// message handler of the web view.
const std::string& message_channel_script();

}  // namespace vantorel
