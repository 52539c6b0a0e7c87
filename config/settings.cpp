#include "config/settings.hpp"

#include <algorithm>

#include "base/absolute_uri.hpp"
#include "config/package_identity.hpp"

namespace vantorel {
namespace {

// The panel's version is the project's, as is the shell's.
constexpr const char* kVersion = VANTOREL_SHELL_VERSION;

// The main window: every key not set here keeps its default.
WindowSettings main_window(const AbsoluteUri& panel, const CompiledLook& look) {
  WindowSettings window;
  window.label = kMainWindowLabel;
  // The product's panel is https; builds for tests may point the window at another scheme, which
  // then loads as a custom-scheme URL rather than being mistaken for an external one.
  window.url = classify_webview_url(panel.text);
  window.center = true;
  window.width = look.window_width;
  window.height = look.window_height;
  // Never more than the window's own size.
  window.min_width = std::min(1100, look.window_width);
  window.min_height = std::min(720, look.window_height);
  window.title = look.product_name;
  window.title_bar_style = TitleBarStyle::Overlay;
  window.hidden_title = true;
  // The product's is the navy of the built-in page, so the window shows one colour before any
  // page paints.
  window.background_color = look.background;
  window.zoom_hotkeys_enabled = look.zoom_keys;
  return window;
}

}  // namespace

std::string_view application_id() {
  return VANTOREL_APP_ID;
}

nlohmann::json SettingsRecord::plugin_config(const std::string& group) const {
  auto entry = plugins.find(group);
  if (entry == plugins.end())
    return nullptr;
  return entry->second;
}

Result<SettingsRecord> vantorel_settings(const std::string& panel_url) {
  auto panel = parse_absolute_uri(panel_url);
  if (!panel) {
    return fail("the panel URL \"" + panel_url +
                "\" is not an absolute URL: " + panel.error().message);
  }
  // The version is carried as text; it is checked here so that a record with a faulty version is
  // never built.
  if (auto version = SemanticVersion::parse(kVersion); !version)
    return version.error();

  const CompiledLook look = compiled_look();
  SettingsRecord record;
  record.product_name = look.product_name;
  record.version = kVersion;
  record.identifier = application_id();
  record.app.windows.push_back(main_window(*panel, look));
  // The development URL is carried for completeness only; the window loads its own `url`.
  record.build.dev_url = panel->text;
  record.build.frontend_dist = FrontendDirectory{"../dist"};
  record.bundle.icons = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png",
                         "icons/icon.icns", "icons/icon.ico"};
  return record;
}

Result<SettingsRecord> vantorel_settings() {
  return vantorel_settings(compiled_panel_url());
}

}  // namespace vantorel
