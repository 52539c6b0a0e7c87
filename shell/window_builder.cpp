#include "shell/window_builder.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <type_traits>
#include <utility>
#include <variant>

#include "base/log.hpp"
#include "content/schemes.hpp"

namespace vantorel {
namespace {

struct PhysicalSize {
  std::int64_t width = 0, height = 0;
};

// Logical points to whole physical pixels, rounded to the nearest pixel.
std::int64_t to_physical(double logical, double scale) {
  return static_cast<std::int64_t>(std::llround(logical * scale));
}

double clamp_to_limits(double value, const std::optional<double>& min,
                       const std::optional<double>& max) {
  // The minimum wins over a maximum that is smaller than it, as the window system does.
  if (max)
    value = std::min(value, *max);
  if (min)
    value = std::max(value, *min);
  return value;
}

bool asks_to_prevent_overflow(const std::optional<PreventOverflow>& setting) {
  if (!setting)
    return false;
  if (const bool* flag = std::get_if<bool>(&*setting))
    return *flag;
  return true;
}

OverflowMargin overflow_margin(const std::optional<PreventOverflow>& setting) {
  if (setting) {
    if (const auto* margin = std::get_if<OverflowMargin>(&*setting))
      return *margin;
  }
  return {};
}

// The centre position of a window of `size` in the work area, in physical pixels, halved toward
// zero. The frame around the content overhangs it equally on both sides, so it stays centred.
std::pair<std::int64_t, std::int64_t> centre(const PhysicalSize& area_origin,
                                             const PhysicalSize& area_size,
                                             const PhysicalSize& size) {
  return {area_origin.width + (area_size.width - size.width) / 2,
          area_origin.height + (area_size.height - size.height) / 2};
}

std::string app_path_url(const std::string& path) {
  std::string_view rest = path;
  while (!rest.empty() && rest.front() == '/')
    rest.remove_prefix(1);
  // The built-in index page is the scheme's root, so the first page has the shortest URL.
  if (rest == "index.html")
    rest = {};
  return std::string(kAppSchemeOrigin) + "/" + std::string(rest);
}

}  // namespace

desktop::WindowOptions window_options(const WindowSettings& settings,
                                      const std::optional<desktop::MonitorInfo>& monitor) {
  desktop::WindowOptions options;
  options.settings = settings;
  WindowSettings& out = options.settings;

  out.width = clamp_to_limits(settings.width, settings.min_width, settings.max_width);
  out.height = clamp_to_limits(settings.height, settings.min_height, settings.max_height);

  if (monitor && monitor->scale_factor > 0) {
    const double scale = monitor->scale_factor;
    const PhysicalSize area_origin{to_physical(monitor->work_area.x, scale),
                                   to_physical(monitor->work_area.y, scale)};
    const PhysicalSize area_size{to_physical(monitor->work_area.width, scale),
                                 to_physical(monitor->work_area.height, scale)};
    PhysicalSize size{to_physical(out.width, scale), to_physical(out.height, scale)};

    // A window the screen cannot show whole cannot be used: whatever the settings say, the
    // content and the frame around it fit the work area, and so does the smallest size the
    // user may make it. `preventOverflow` asks for a margin on top of that.
    const std::int64_t frame = 2 * to_physical(monitor->frame, scale);
    const OverflowMargin margin = asks_to_prevent_overflow(settings.prevent_overflow)
                                      ? overflow_margin(settings.prevent_overflow)
                                      : OverflowMargin{};
    const PhysicalSize room{
        std::max<std::int64_t>(1, area_size.width - frame - std::int64_t{margin.width}),
        std::max<std::int64_t>(1, area_size.height - frame - std::int64_t{margin.height})};
    const PhysicalSize whole_area{std::max<std::int64_t>(1, area_size.width - frame),
                                  std::max<std::int64_t>(1, area_size.height - frame)};
    if (out.min_width && to_physical(*out.min_width, scale) > whole_area.width)
      out.min_width = static_cast<double>(whole_area.width) / scale;
    if (out.min_height && to_physical(*out.min_height, scale) > whole_area.height)
      out.min_height = static_cast<double>(whole_area.height) / scale;
    // The margin gives way to a minimum the screen can show.
    const auto fitted = [&](std::int64_t length, std::int64_t room_length,
                            const std::optional<double>& min) {
      length = std::min(length, room_length);
      return min ? std::max(length, to_physical(*min, scale)) : length;
    };
    const PhysicalSize fitted_size{fitted(size.width, room.width, out.min_width),
                                   fitted(size.height, room.height, out.min_height)};
    if (fitted_size.width != size.width || fitted_size.height != size.height) {
      size = fitted_size;
      out.width = static_cast<double>(size.width) / scale;
      out.height = static_cast<double>(size.height) / scale;
    }

    if (settings.center) {
      const auto [x, y] = centre(area_origin, area_size, size);
      options.position = Position{static_cast<double>(x) / scale, static_cast<double>(y) / scale};
    }
  }

  // Without centring, a position given in the settings is where the window goes.
  if (!settings.center) {
    if (auto given = settings.position())
      options.position = *given;
  }
  return options;
}

desktop::WebviewOptions webview_options(const WindowSettings& settings, bool web_automation) {
  desktop::WebviewOptions options;
  options.label = settings.label;
  options.url = std::visit(
      [](const auto& url) -> std::string {
        using T = std::decay_t<decltype(url)>;
        if constexpr (std::is_same_v<T, AppPath>) {
          return app_path_url(url.path);
        } else {
          return url.url;
        }
      },
      settings.url);

  options.visible = settings.visible;
  options.focused = settings.focus;
  options.transparent = settings.transparent;
  options.javascript_disabled = settings.javascript_disabled;
  // Media may always start without a user gesture, and history never follows a swipe: the
  // panel is an application, not a document to page through.
  options.autoplay = true;
  options.back_forward_gestures = false;
  options.drag_handling = settings.drag_drop_enabled;
  options.web_automation = web_automation;
  // Sessions drive the main window's web view; the application opens no other for them.
  options.automation_target = web_automation && settings.label == kMainWindowLabel;
  options.background_color = settings.background_color;
  options.user_agent = settings.user_agent;
  return options;
}

std::optional<desktop::SiteDataDirectories> site_data_directories(
    const WindowSettings& settings, const Result<UserDirectories>& user_dirs) {
  if (settings.incognito)
    return std::nullopt;
  if (settings.data_directory) {
    const std::filesystem::path data = *settings.data_directory;
    return desktop::SiteDataDirectories{data.string(), (data / "cache").string()};
  }
  if (!user_dirs) {
    log::warn("no per-user directories (" + user_dirs.error().message + "); site data is not kept");
    return std::nullopt;
  }
  return desktop::SiteDataDirectories{(user_dirs->app_data / "webkit").string(),
                                      (user_dirs->app_cache / "webkit").string()};
}

}  // namespace vantorel
