/*
 * Checks how window settings become the options handed to the desktop. The placement table starts
 * each case from one common set of settings, changes it, passes it with a monitor to
 * window_options and compares size, minimum and position. Sizes are first held to the limits and
 * the screen, and the position follows from the resulting size. The remaining tests cover the web
 * view's side: the first page's address, the settings that are passed on, and the place where site
 * data is kept.
 */
#include "shell/window_builder.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vantorel {
namespace {

using desktop::MonitorInfo;

// The rectangle is in logical points and the scale gives the physical pixels per point. The frame
// is the room a window's border needs on each side, none by default.
MonitorInfo monitor(double x, double y, double width, double height, double scale,
                    double frame = 0) {
  return MonitorInfo{desktop::LogicalRect{x, y, width, height}, scale, frame};
}

// The common start of the placement cases. Its minimum of 1100 x 720 is larger than some of the
// screens in the table, which is what forces the minimum to be lowered there.
WindowSettings main_like() {
  WindowSettings settings;
  settings.width = 1440;
  settings.height = 900;
  settings.min_width = 1100;
  settings.min_height = 720;
  settings.center = true;
  return settings;
}

// The size and position are the expected results. An empty position means the desktop chooses the
// place, and an empty screen means that no monitor is known.
struct PlacementCase {
  const char* name;
  std::function<void(WindowSettings&)> adjust;
  std::optional<MonitorInfo> screen;
  double width, height;
  std::optional<Position> position;
  // The minimum size when fitting lowered it; else the settings' own.
  std::optional<std::pair<double, double>> minimum = std::nullopt;
};

// The frame takes room on both sides: 1366 - 2 x 5 = 1356, placed at 5. An offset work area is
// added after halving: (1053 - 900) / 2 is 76 once rounded down, plus 27 gives 103. On the 8 x 8
// screen a frame of 5 would leave less than nothing, so the content stays at 1 and (8 - 1) / 2
// gives 3.
TEST(WindowPlacement, Table) {
  const std::vector<PlacementCase> cases = {
      {"centred on a full-HD work area", [](WindowSettings&) {}, monitor(0, 0, 1920, 1080, 1), 1440,
       900, Position{240, 90}},
      {"same screen at scale 2 gives the same logical place", [](WindowSettings&) {},
       monitor(0, 0, 1920, 1080, 2), 1440, 900, Position{240, 90}},
      // At scale 2 the halving happens on physical pixels, so half points survive; at scale 1
      // the same window lands on whole points.
      {"odd size at scale 2 keeps the half point",
       [](WindowSettings& s) {
         // In physical pixels the room is 3840 - 2882 = 958. Half of it is 479, which is 239.5
         // points at scale 2.
         s.width = 1441;
         s.height = 901;
       },
       monitor(0, 0, 1920, 1080, 2), 1441, 901, Position{239.5, 89.5}},
      {"odd size at scale 1 halves toward zero",
       [](WindowSettings& s) {
         // Here the room is 1920 - 1441 = 479 pixels, and the halved 239.5 is cut to 239.
         s.width = 1441;
         s.height = 901;
       },
       monitor(0, 0, 1920, 1080, 1), 1441, 901, Position{239, 89}},
      {"work area with an offset origin (second screen, top panel)", [](WindowSettings&) {},
       monitor(1920, 27, 1920, 1053, 1), 1440, 900, Position{2160, 103}},
      {"smaller screen: fitted to the work area, whole on it", [](WindowSettings&) {},
       monitor(0, 0, 1365, 768, 1), 1365, 768, Position{0, 0}},
      {"smaller screen with a frame around windows: room left for it on every side",
       [](WindowSettings&) {}, monitor(0, 0, 1366, 768, 1, 5), 1356, 758, Position{5, 5}},
      {"work area lower than the minimum height: the minimum comes down to it",
       [](WindowSettings&) {}, monitor(0, 0, 1280, 720, 1, 5), 1270, 710, Position{5, 5},
       std::pair{1100.0, 710.0}},
      {"scale 2 on a small laptop screen: 960 x 540 points, minimum lowered to fit",
       [](WindowSettings&) {}, monitor(0, 0, 960, 540, 2), 960, 540, Position{0, 0},
       std::pair{960.0, 540.0}},
      {"the second monitor's work area under a top panel", [](WindowSettings&) {},
       monitor(1920, 32, 1280, 768, 1, 5), 1270, 758, Position{1925, 37}},
      {"a large frame still leaves the content at least a pixel", [](WindowSettings&) {},
       monitor(0, 0, 8, 8, 1, 5), 1, 1, Position{3, 3}, std::pair{1.0, 1.0}},
      {"size below the minimum is raised to it",
       [](WindowSettings& s) {
         // The position follows from the raised size, not the requested one: (1920 - 1100) / 2 =
         // 410 and (1080 - 720) / 2 = 180.
         s.width = 800;
         s.height = 600;
       },
       monitor(0, 0, 1920, 1080, 1), 1100, 720, Position{410, 180}},
      {"size above the maximum is lowered to it",
       [](WindowSettings& s) {
         s.max_width = 1200;
         s.max_height = 800;
       },
       monitor(0, 0, 1920, 1080, 1), 1200, 800, Position{360, 140}},
      {"preventOverflow with a margin shrinks into the work area",
       [](WindowSettings& s) {
         // The margin is the total for both sides: 1280 - 40 = 1240, of which centring leaves 20
         // on each side. The minimum height is lowered because 720 would otherwise hold the height
         // above the expected 700.
         s.prevent_overflow = OverflowMargin{40, 20};
         s.min_height = 600;
       },
       monitor(0, 0, 1280, 720, 1), 1240, 700, Position{20, 10}},
      {"preventOverflow margin is in physical pixels",
       [](WindowSettings& s) {
         // At scale 2 the margin of 40 x 20 pixels is 20 x 10 points, so the size is 1260 x 710.
         s.prevent_overflow = OverflowMargin{40, 20};
         s.min_height = 600;
       },
       monitor(0, 0, 1280, 720, 2), 1260, 710, Position{10, 5}},
      {"preventOverflow without centring shrinks but does not place",
       [](WindowSettings& s) {
         s.center = false;
         s.prevent_overflow = true;
       },
       monitor(0, 0, 1280, 720, 1), 1280, 720, std::nullopt},
      {"preventOverflow set to false still fits the screen: a window shown in part is unusable",
       [](WindowSettings& s) {
         s.center = false;
         s.prevent_overflow = false;
       },
       monitor(0, 0, 1280, 720, 1), 1280, 720, std::nullopt},
      {"a margin never takes the size below a minimum the screen can show",
       [](WindowSettings& s) {
         // The margin alone would leave 880 x 620. Both are below the minimum, which the screen
         // can show, so the size stays at 1100 x 720.
         s.prevent_overflow = OverflowMargin{400, 100};
       },
       monitor(0, 0, 1280, 720, 1), 1100, 720, Position{90, 0}},
      {"centring wins over x and y",
       [](WindowSettings& s) {
         s.x = 15;
         s.y = 25;
       },
       monitor(0, 0, 1920, 1080, 1), 1440, 900, Position{240, 90}},
      {"x and y without centring place the window",
       [](WindowSettings& s) {
         s.center = false;
         s.x = 15;
         s.y = 25;
       },
       monitor(0, 0, 1920, 1080, 1), 1440, 900, Position{15, 25}},
      {"x alone gives no position",
       [](WindowSettings& s) {
         // A position needs both coordinates; a single one is dropped and not paired with a zero.
         s.center = false;
         s.x = 15;
       },
       monitor(0, 0, 1920, 1080, 1), 1440, 900, std::nullopt},
      {"no centring and no position leaves placement to the desktop",
       [](WindowSettings& s) { s.center = false; }, monitor(0, 0, 1920, 1080, 1), 1440, 900,
       std::nullopt},
      {"no monitor known: centring cannot place", [](WindowSettings&) {}, std::nullopt, 1440, 900,
       std::nullopt},
  };

  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets fresh settings, so no adjustment carries over into the next one.
    WindowSettings settings = main_like();
    c.adjust(settings);
    const desktop::WindowOptions options = window_options(settings, c.screen);
    EXPECT_DOUBLE_EQ(options.settings.width, c.width);
    EXPECT_DOUBLE_EQ(options.settings.height, c.height);
    EXPECT_EQ(options.position, c.position);
    // Cases without a minimum of their own expect the one in the adjusted settings, which shows
    // that fitting leaves it alone unless the screen is too small.
    const auto minimum = c.minimum.value_or(std::pair{*settings.min_width, *settings.min_height});
    EXPECT_DOUBLE_EQ(*options.settings.min_width, minimum.first);
    EXPECT_DOUBLE_EQ(*options.settings.min_height, minimum.second);
    // Everything but the sizes is the settings' own.
    WindowSettings rest = options.settings;
    // The four sizes were checked above and may differ, so they are put back before the whole
    // settings are compared. A change to another setting then fails the comparison.
    rest.width = settings.width;
    rest.height = settings.height;
    rest.min_width = settings.min_width;
    rest.min_height = settings.min_height;
    EXPECT_EQ(rest, settings);
  }
}

// The application's index page becomes the bare root, and a leading slash makes no difference.
// External and custom scheme addresses are passed on unchanged, including escapes such as %2F.
TEST(WebviewOptions, FirstPageUrl) {
  const std::vector<std::pair<WebviewUrl, std::string>> cases = {
      {AppPath{"index.html"}, "vantorel://localhost/"},
      {AppPath{"/index.html"}, "vantorel://localhost/"},
      {AppPath{"settings/about.html"}, "vantorel://localhost/settings/about.html"},
      {AppPath{"/settings/about.html"}, "vantorel://localhost/settings/about.html"},
      {ExternalUrl{"https://panel.example.com/login?next=%2F"},
       "https://panel.example.com/login?next=%2F"},
      {CustomSchemeUrl{"ipc://localhost/whatever"}, "ipc://localhost/whatever"},
  };
  for (const auto& [url, expected] : cases) {
    SCOPED_TRACE(expected);
    WindowSettings settings;
    settings.url = url;
    EXPECT_EQ(webview_options(settings, false).url, expected);
  }
}

// Most values here are set away from what the last test expects as defaults, so a setting that is
// not passed on shows up. Scripts and handlers are empty at this stage even though the settings
// are filled in.
TEST(WebviewOptions, ThePostScriptAndTheSettingsThatShapeTheWebView) {
  WindowSettings settings;
  settings.label = "panel";
  settings.visible = false;
  settings.focus = false;
  settings.transparent = true;
  settings.incognito = true;
  settings.javascript_disabled = true;
  settings.drag_drop_enabled = false;
  settings.background_color = Color{7, 17, 31, 255};
  settings.user_agent = "Agent/1";
  settings.data_directory = "/tmp/store";

  const desktop::WebviewOptions options = webview_options(settings, true);

  EXPECT_TRUE(options.page_scripts.empty());
  EXPECT_TRUE(options.scheme_handlers.empty());
  EXPECT_EQ(options.label, "panel");
  EXPECT_FALSE(options.visible);
  EXPECT_FALSE(options.focused);
  EXPECT_TRUE(options.transparent);
  EXPECT_TRUE(options.javascript_disabled);
  EXPECT_TRUE(options.autoplay);
  EXPECT_FALSE(options.back_forward_gestures);
  EXPECT_FALSE(options.drag_handling);
  EXPECT_TRUE(options.web_automation);
  EXPECT_EQ(options.background_color, (Color{7, 17, 31, 255}));
  EXPECT_EQ(options.user_agent, "Agent/1");
}

// Incognito comes first and keeps nothing on disk. Next comes the window's own directory, which
// works without a home, and last the user's directories.
TEST(WebviewOptions, WhereSiteDataIsKept) {
  UserDirectories dirs;
  dirs.app_data = "/home/u/.local/share/app";
  dirs.app_cache = "/home/u/.cache/app";
  const Result<UserDirectories> found = dirs;
  const Result<UserDirectories> missing = fail("no home");
  struct Case {
    const char* name;
    bool incognito;
    std::optional<std::string> data_directory;
    // A reference, so the two results above have to outlive the table.
    const Result<UserDirectories>& user_dirs;
    std::optional<desktop::SiteDataDirectories> expected;
  };
  const Case cases[] = {
      {"the application's directories", false, std::nullopt, found,
       desktop::SiteDataDirectories{"/home/u/.local/share/app/webkit",
                                    "/home/u/.cache/app/webkit"}},
      {"the window's own directory", false, "/tmp/store", found,
       desktop::SiteDataDirectories{"/tmp/store", "/tmp/store/cache"}},
      {"incognito wins over a directory", true, "/tmp/store", found, std::nullopt},
      {"no home: memory only", false, std::nullopt, missing, std::nullopt},
      {"no home, but a directory of its own", false, "/tmp/store", missing,
       desktop::SiteDataDirectories{"/tmp/store", "/tmp/store/cache"}},
  };
  for (const auto& c : cases) {
    WindowSettings settings;
    settings.incognito = c.incognito;
    settings.data_directory = c.data_directory;
    EXPECT_EQ(site_data_directories(settings, c.user_dirs), c.expected) << c.name;
  }
}

// An entry that sets nothing gives a visible, focused web view that handles drags and names no
// user agent of its own.
TEST(WebviewOptions, DefaultsOfAWindowEntry) {
  const desktop::WebviewOptions options = webview_options(WindowSettings{}, false);
  EXPECT_TRUE(options.page_scripts.empty());
  EXPECT_TRUE(options.visible);
  EXPECT_TRUE(options.focused);
  EXPECT_TRUE(options.drag_handling);
  EXPECT_FALSE(options.web_automation);
  EXPECT_FALSE(options.user_agent.has_value());
}

}  // namespace
}  // namespace vantorel
