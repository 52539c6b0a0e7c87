// One window's settings: every key the shell knows, in the order of the settings table, with the
// defaults a window entry gets for the keys it leaves out.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace vantorel {

// The first page of a web view. External URLs (http, https) load unchanged; an application path
// is served from the asset store on the app scheme; any other absolute URL is a custom-scheme URL.
struct ExternalUrl {
  std::string url;
  bool operator==(const ExternalUrl&) const = default;
};
struct AppPath {
  std::string path;
  bool operator==(const AppPath&) const = default;
};
struct CustomSchemeUrl {
  std::string url;
  bool operator==(const CustomSchemeUrl&) const = default;
};
using WebviewUrl = std::variant<ExternalUrl, AppPath, CustomSchemeUrl>;

// Classifies a URL text as the window settings reader does.
WebviewUrl classify_webview_url(const std::string& text);

struct Color {
  std::uint8_t red = 0, green = 0, blue = 0, alpha = 255;
  bool operator==(const Color&) const = default;
};

struct Position {
  double x = 0, y = 0;
  bool operator==(const Position&) const = default;
};

struct OverflowMargin {
  std::uint32_t width = 0, height = 0;
  bool operator==(const OverflowMargin&) const = default;
};
// Either a plain flag or a margin to keep free at the work area's edges.
using PreventOverflow = std::variant<bool, OverflowMargin>;

enum class Theme { Light, Dark };
enum class TitleBarStyle { Visible, Transparent, Overlay };
enum class BackgroundThrottling { Disabled, Suspend, Throttle };
enum class ScrollBarStyle { Default, FluentOverlay };

struct WindowEffects {
  std::vector<std::string> effects;
  std::optional<std::string> state;
  std::optional<double> radius;
  std::optional<Color> color;
  bool operator==(const WindowEffects&) const = default;
};

inline constexpr const char* kDefaultWindowTitle = "Vantorel window";
// The label of the application's main window, the one the panel opens in.
inline constexpr const char* kMainWindowLabel = "main";

struct WindowSettings {
  std::string label = kMainWindowLabel;
  bool create = true;
  WebviewUrl url = AppPath{"index.html"};
  std::optional<std::string> user_agent;
  bool drag_drop_enabled = true;
  bool center = false;
  std::optional<double> x;
  std::optional<double> y;
  double width = 800;
  double height = 600;
  std::optional<double> min_width;
  std::optional<double> min_height;
  std::optional<double> max_width;
  std::optional<double> max_height;
  std::optional<PreventOverflow> prevent_overflow;
  bool resizable = true;
  bool maximizable = true;
  bool minimizable = true;
  bool closable = true;
  std::string title = kDefaultWindowTitle;
  bool fullscreen = false;
  bool focus = true;
  bool focusable = true;
  bool transparent = false;
  bool maximized = false;
  bool visible = true;
  bool decorations = true;
  bool always_on_bottom = false;
  bool always_on_top = false;
  bool visible_on_all_workspaces = false;
  bool content_protected = false;
  bool skip_taskbar = false;
  std::optional<std::string> window_classname;
  std::optional<Theme> theme;
  TitleBarStyle title_bar_style = TitleBarStyle::Visible;
  std::optional<Position> traffic_light_position;
  bool hidden_title = false;
  bool accept_first_mouse = false;
  std::optional<std::string> tabbing_identifier;
  std::optional<std::string> additional_browser_args;
  bool shadow = true;
  std::optional<WindowEffects> window_effects;
  bool incognito = false;
  std::optional<std::string> parent;
  std::optional<std::string> proxy_url;
  bool zoom_hotkeys_enabled = false;
  bool browser_extensions_enabled = false;
  bool use_https_scheme = false;
  std::optional<bool> devtools;
  std::optional<Color> background_color;
  std::optional<BackgroundThrottling> background_throttling;
  bool javascript_disabled = false;
  bool allow_link_preview = true;
  bool disable_input_accessory_view = false;
  std::optional<std::string> data_directory;
  std::optional<std::array<std::uint8_t, 16>> data_store_identifier;
  ScrollBarStyle scroll_bar_style = ScrollBarStyle::Default;
  std::optional<std::string> activity_name;
  std::optional<std::string> created_by_activity_name;
  std::optional<std::string> requested_by_scene_identifier;
  bool general_autofill_enabled = true;

  bool operator==(const WindowSettings&) const = default;

  // The initial position, which exists only when both coordinates are given.
  std::optional<Position> position() const {
    if (x && y)
      return Position{*x, *y};
    return std::nullopt;
  }
};

}  // namespace vantorel
