// The JSON text form of a window's settings.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>

#include "config/window_settings_json.hpp"

namespace vantorel {
namespace {

using json = nlohmann::json;
using ::testing::StartsWith;

// Checks how a JSON object, given as a value or as text, becomes a WindowSettings, and which
// message a rejected one yields. Accepting cases mostly go through read_ok(), which reports a
// failure together with the object and then hands back default settings so that the test can go
// on. Rejecting cases call read_window_settings() directly and look at its error. every_key() and
// every_key_expected() are two halves of one table, input and result, so they have to change
// together.
WindowSettings read_ok(const json& object) {
  auto settings = read_window_settings(object);
  // GoogleTest evaluates the streamed text only when the expectation fails, so error() is not
  // called on a successful result.
  EXPECT_TRUE(settings.ok()) << object.dump() << ": " << settings.error().message;
  return settings.ok() ? *settings : WindowSettings{};
}

// Every key with a value other than its default, under its camelCase name and, where it has
// one, its other spelling.
struct KeyValue {
  const char* camel;
  const char* other;  // nullptr: the key has a single spelling
  // Held as JSON so that booleans, numbers, strings, arrays and objects fit in one table and go
  // into the test object unchanged.
  json value;
};

// The values differ from the defaults because a key that the reader accepted but dropped would
// otherwise still compare equal. A nullptr in the second column makes the test use the camelCase
// name in both objects. A new setting needs a row here and an assignment in every_key_expected().
std::vector<KeyValue> every_key() {
  return {
      {"label", nullptr, "settings"},
      {"create", nullptr, false},
      {"url", nullptr, "https://panel.example.com/login"},
      {"userAgent", "user-agent", "Agent/1"},
      {"dragDropEnabled", "drag-drop-enabled", false},
      {"center", nullptr, true},
      {"x", nullptr, 10.5},
      {"y", nullptr, -20},
      {"width", nullptr, 1024},
      {"height", nullptr, 768},
      {"minWidth", "min-width", 300},
      {"minHeight", "min-height", 200},
      {"maxWidth", "max-width", 3000},
      {"maxHeight", "max-height", 2000},
      {"preventOverflow", "prevent-overflow", {{"width", 4}, {"height", 8}}},
      {"resizable", nullptr, false},
      {"maximizable", nullptr, false},
      {"minimizable", nullptr, false},
      {"closable", nullptr, false},
      {"title", nullptr, "Settings"},
      {"fullscreen", nullptr, true},
      {"focus", nullptr, false},
      {"focusable", nullptr, false},
      {"transparent", nullptr, true},
      {"maximized", nullptr, true},
      {"visible", nullptr, false},
      {"decorations", nullptr, false},
      {"alwaysOnBottom", "always-on-bottom", true},
      {"alwaysOnTop", "always-on-top", true},
      {"visibleOnAllWorkspaces", "visible-on-all-workspaces", true},
      {"contentProtected", "content-protected", true},
      {"skipTaskbar", "skip-taskbar", true},
      {"windowClassname", nullptr, "vantorel-settings"},
      {"theme", nullptr, "Dark"},
      {"titleBarStyle", "title-bar-style", "transparent"},
      {"trafficLightPosition", "traffic-light-position", {{"x", 12}, {"y", 14.5}}},
      {"hiddenTitle", "hidden-title", true},
      {"acceptFirstMouse", "accept-first-mouse", true},
      {"tabbingIdentifier", "tabbing-identifier", "panels"},
      {"additionalBrowserArgs", "additional-browser-args", "--lang=es"},
      {"shadow", nullptr, false},
      {"windowEffects",
       "window-effects",
       {{"effects", {"sidebar", "popover"}},
        {"state", "active"},
        {"radius", 6},
        {"color", "#10203040"}}},
      {"incognito", nullptr, true},
      {"parent", nullptr, "main"},
      {"proxyUrl", "proxy-url", "socks5://127.0.0.1:1080"},
      {"zoomHotkeysEnabled", "zoom-hotkeys-enabled", true},
      {"browserExtensionsEnabled", "browser-extensions-enabled", true},
      {"useHttpsScheme", "use-https-scheme", true},
      {"devtools", nullptr, true},
      {"backgroundColor", "background-color", json::array({7, 17, 31})},
      {"backgroundThrottling", "background-throttling", "suspend"},
      {"javascriptDisabled", "javascript-disabled", true},
      {"allowLinkPreview", "allow-link-preview", false},
      {"disableInputAccessoryView", "disable_input_accessory_view", true},
      {"dataDirectory", "data-directory", "/tmp/web"},
      {"dataStoreIdentifier", "data-store-identifier",
       json::array({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 255})},
      {"scrollBarStyle", "scroll-bar-style", "fluentOverlay"},
      {"activityName", "activity-name", "panel"},
      {"createdByActivityName", "created-by-activity-name", "launcher"},
      {"requestedBySceneIdentifier", "requested-by-scene-identifier", "scene-1"},
      {"generalAutofillEnabled", "general-autofill-enabled", false},
  };
}

// Written out by hand, not derived from every_key(), so that a key wired to the wrong member shows
// up as a difference. Several values change form on the way: words become enumerators, and colours
// become four numbers.
WindowSettings every_key_expected() {
  WindowSettings s;
  s.label = "settings";
  s.create = false;
  // An https address is expected as an ExternalUrl, not as the plain text of the input; the
  // UrlKinds test covers the other kinds.
  s.url = ExternalUrl{"https://panel.example.com/login"};
  s.user_agent = "Agent/1";
  s.drag_drop_enabled = false;
  s.center = true;
  s.x = 10.5;
  s.y = -20;
  s.width = 1024;
  s.height = 768;
  s.min_width = 300;
  s.min_height = 200;
  s.max_width = 3000;
  s.max_height = 2000;
  s.prevent_overflow = OverflowMargin{4, 8};
  s.resizable = false;
  s.maximizable = false;
  s.minimizable = false;
  s.closable = false;
  s.title = "Settings";
  s.fullscreen = true;
  s.focus = false;
  s.focusable = false;
  s.transparent = true;
  s.maximized = true;
  s.visible = false;
  s.decorations = false;
  s.always_on_bottom = true;
  s.always_on_top = true;
  s.visible_on_all_workspaces = true;
  s.content_protected = true;
  s.skip_taskbar = true;
  s.window_classname = "vantorel-settings";
  s.theme = Theme::Dark;
  s.title_bar_style = TitleBarStyle::Transparent;
  s.traffic_light_position = Position{12, 14.5};
  s.hidden_title = true;
  s.accept_first_mouse = true;
  s.tabbing_identifier = "panels";
  s.additional_browser_args = "--lang=es";
  s.shadow = false;
  // The colour text "#10203040" is read as pairs of hex digits: 10 is 16, 20 is 32, 30 is 48 and
  // 40 is 64, the last being the alpha.
  s.window_effects = WindowEffects{{"sidebar", "popover"}, "active", 6, Color{16, 32, 48, 64}};
  s.incognito = true;
  s.parent = "main";
  s.proxy_url = "socks5://127.0.0.1:1080";
  s.zoom_hotkeys_enabled = true;
  s.browser_extensions_enabled = true;
  s.use_https_scheme = true;
  s.devtools = true;
  // The input array has three numbers, 7, 17 and 31; the missing alpha becomes 255.
  s.background_color = Color{7, 17, 31, 255};
  s.background_throttling = BackgroundThrottling::Suspend;
  s.javascript_disabled = true;
  s.allow_link_preview = false;
  s.disable_input_accessory_view = true;
  s.data_directory = "/tmp/web";
  // All sixteen values are distinct and the last is 255, so a wrong order or a value cut to a
  // signed byte would be noticed.
  s.data_store_identifier =
      std::array<std::uint8_t, 16>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 255};
  s.scroll_bar_style = ScrollBarStyle::FluentOverlay;
  s.activity_name = "panel";
  s.created_by_activity_name = "launcher";
  s.requested_by_scene_identifier = "scene-1";
  s.general_autofill_enabled = false;
  return s;
}

// One object per spelling is needed, because a key given under two spellings at once is refused.
TEST(WindowSettingsJson, EveryKeyReachesItsSettingUnderEachSpelling) {
  json camel = json::object(), other = json::object();
  for (const auto& key : every_key()) {
    camel[key.camel] = key.value;
    // Keys with a single spelling go into this object under that name, so both objects cover the
    // same settings and can be compared with the same result.
    other[key.other ? key.other : key.camel] = key.value;
  }
  EXPECT_EQ(read_ok(camel), every_key_expected());
  EXPECT_EQ(read_ok(other), every_key_expected());
  // The same object as text.
  auto from_text = read_window_settings(camel.dump());
  // An assertion and not an expectation, since the next step dereferences the result.
  ASSERT_TRUE(from_text.ok()) << from_text.error().message;
  EXPECT_EQ(*from_text, every_key_expected());
}

TEST(WindowSettingsJson, MissingKeysTakeTheirDefaults) {
  const WindowSettings s = read_ok(json::object());
  // This comparison shows that the reader adds nothing of its own, but it would still pass if a
  // default in WindowSettings changed. The literal values that follow pin the defaults themselves.
  EXPECT_EQ(s, WindowSettings{});
  EXPECT_EQ(s.label, "main");
  EXPECT_EQ(s.url, WebviewUrl(AppPath{"index.html"}));
  EXPECT_EQ(s.width, 800);
  EXPECT_EQ(s.height, 600);
  EXPECT_EQ(s.title, kDefaultWindowTitle);
  EXPECT_TRUE(s.create && s.drag_drop_enabled && s.resizable && s.focus && s.visible &&
              s.decorations && s.shadow && s.allow_link_preview && s.general_autofill_enabled);
  EXPECT_FALSE(s.center || s.hidden_title || s.zoom_hotkeys_enabled || s.incognito);
  EXPECT_EQ(s.title_bar_style, TitleBarStyle::Visible);
  EXPECT_EQ(s.scroll_bar_style, ScrollBarStyle::Default);
  // These settings have no default value: they stay unset, which is different from being zero or
  // false.
  EXPECT_FALSE(s.min_width || s.max_width || s.theme || s.background_color || s.devtools);
}

TEST(WindowSettingsJson, OnlyTheListedSpellingsAreKeys) {
  EXPECT_TRUE(read_ok({{"zoom-hotkeys-enabled", true}}).zoom_hotkeys_enabled);
  // A third spelling of this key: the table in every_key() covers the camelCase one and the one
  // with underscores.
  EXPECT_TRUE(read_ok({{"disable-input-accessory-view", true}}).disable_input_accessory_view);

  struct Case {
    json object;
    const char* error;
  };
  // Key names are matched exactly, including case and separators: "min_width", "MinWidth" and
  // "minwidth" are all unknown although "minWidth" and "min-width" are keys. Two spellings of one
  // key are refused even when their values agree, as here where both are true, so neither silently
  // wins.
  const Case cases[] = {
      {{{"window-classname", "x"}}, "window settings: unknown key \"window-classname\""},
      {{{"min_width", 1}}, "window settings: unknown key \"min_width\""},
      {{{"MinWidth", 1}}, "window settings: unknown key \"MinWidth\""},
      {{{"minwidth", 1}}, "window settings: unknown key \"minwidth\""},
      {{{"alwaysOnTop", true}, {"always-on-top", true}},
       "window settings: \"always-on-top\" and \"alwaysOnTop\" name the same key"},
  };
  for (const auto& c : cases) {
    auto settings = read_window_settings(c.object);
    ASSERT_FALSE(settings.ok()) << c.object.dump();
    EXPECT_EQ(settings.error().message, c.error);
  }
}

TEST(WindowSettingsJson, ThemeAndTitleBarStyleWords) {
  struct ThemeCase {
    const char* word;
    Theme theme;
  };
  // Case does not matter, and a word that is not known gives Light without an error: "dArK" is
  // Dark, "night" is Light. Other settings that take words, such as backgroundThrottling, reject
  // an unknown one instead.
  for (const auto& c : {ThemeCase{"dark", Theme::Dark}, ThemeCase{"DARK", Theme::Dark},
                        ThemeCase{"dArK", Theme::Dark}, ThemeCase{"light", Theme::Light},
                        ThemeCase{"night", Theme::Light}, ThemeCase{"", Theme::Light}}) {
    EXPECT_EQ(read_ok({{"theme", c.word}}).theme, c.theme) << c.word;
  }
  // null leaves the theme unset; it does not fall back to Light as an unknown word does.
  EXPECT_FALSE(read_ok({{"theme", nullptr}}).theme);

  struct StyleCase {
    const char* word;
    TitleBarStyle style;
  };
  // Matched like the theme, with Visible as the fallback: "OVERLAY" is Overlay, while "hidden"
  // quietly becomes Visible.
  for (const auto& c :
       {StyleCase{"overlay", TitleBarStyle::Overlay}, StyleCase{"OVERLAY", TitleBarStyle::Overlay},
        StyleCase{"Overlay", TitleBarStyle::Overlay},
        StyleCase{"Transparent", TitleBarStyle::Transparent},
        StyleCase{"visible", TitleBarStyle::Visible},
        StyleCase{"hidden", TitleBarStyle::Visible}}) {
    EXPECT_EQ(read_ok({{"titleBarStyle", c.word}}).title_bar_style, c.style) << c.word;
  }
}

TEST(WindowSettingsJson, UrlKinds) {
  struct Case {
    const char* text;
    WebviewUrl url;
  };
  const Case cases[] = {
      {"https://panel.example.com/login", ExternalUrl{"https://panel.example.com/login"}},
      {"http://127.0.0.1:8080/", ExternalUrl{"http://127.0.0.1:8080/"}},
      {"HTTPS://Panel.Example.com/", ExternalUrl{"HTTPS://Panel.Example.com/"}},
      {"vantorel://localhost/index.html", CustomSchemeUrl{"vantorel://localhost/index.html"}},
      {"mailto:help@example.com", CustomSchemeUrl{"mailto:help@example.com"}},
      {"index.html", AppPath{"index.html"}},
      {"/settings/index.html", AppPath{"/settings/index.html"}},
      {"https://bad:port/", AppPath{"https://bad:port/"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(read_ok({{"url", c.text}}).url, c.url) << c.text;
    // The classifier is also called directly, so that it and the reader cannot drift apart.
    EXPECT_EQ(classify_webview_url(c.text), c.url) << c.text;
  }
}

TEST(WindowSettingsJson, PositionNeedsBothCoordinates) {
  const WindowSettings only_x = read_ok({{"x", 40}});
  // A lone coordinate is still kept in its own setting; only the combined position() stays empty
  // until the other one is given.
  EXPECT_EQ(only_x.x, 40);
  EXPECT_FALSE(only_x.position());
  EXPECT_FALSE(read_ok({{"y", 40}}).position());
  EXPECT_EQ(read_ok({{"x", 40}, {"y", 50}}).position(), (Position{40, 50}));
}

TEST(WindowSettingsJson, CompoundValueForms) {
  // Hex digits work in both cases: 07 is 7, 11 is 17, and 1F or 1f is 31. Six digits give alpha
  // 255; in the eight-digit form on the next line the trailing 80 is alpha 128.
  EXPECT_EQ(read_ok({{"backgroundColor", "#07111F"}}).background_color, (Color{7, 17, 31, 255}));
  EXPECT_EQ(read_ok({{"backgroundColor", "#07111f80"}}).background_color, (Color{7, 17, 31, 128}));
  EXPECT_EQ(read_ok({{"backgroundColor", {1, 2, 3, 4}}}).background_color, (Color{1, 2, 3, 4}));
  // A number written with a fraction part is accepted when it is whole, so 255.0 counts as 255;
  // 1.5 is refused in the bad-input table.
  EXPECT_EQ(read_ok({{"backgroundColor", {255.0, 0, 0}}}).background_color,
            (Color{255, 0, 0, 255}));
  // The setting takes either a plain switch or an object with margins, and the two forms compare
  // as different kinds of value.
  EXPECT_EQ(read_ok({{"preventOverflow", true}}).prevent_overflow, PreventOverflow(true));
  // 4294967295 is the largest 32-bit unsigned number and must survive unchanged; one more is
  // refused in the bad-input table.
  EXPECT_EQ(
      read_ok({{"preventOverflow", {{"width", 4294967295u}, {"height", 0}}}}).prevent_overflow,
      PreventOverflow(OverflowMargin{4294967295u, 0}));
  // An empty object is accepted: the members of the effects may be left out and then take their
  // defaults. preventOverflow is stricter and refuses an object without its height.
  EXPECT_EQ(read_ok({{"windowEffects", json::object()}}).window_effects, WindowEffects{});
  // null for an optional setting means "not set".
  EXPECT_FALSE(read_ok({{"minWidth", nullptr}}).min_width);
  EXPECT_FALSE(read_ok({{"backgroundColor", nullptr}}).background_color);
}

TEST(WindowSettingsJson, BadInputNamesTheKeyAndTheProblem) {
  struct Case {
    const char* text;
    const char* error;
  };
  // Messages name the key as the input spelled it, so "min-width" is not turned into "minWidth",
  // and point inside compound values with ".x" or a zero-based "[3]". Types are not converted: 1
  // is no boolean and "800" is no number. null is refused for "create", which has no unset state.
  // The numeric limits are probed just past the edge, with 256, -100001 and 4294967296. "width"
  // may go down to -100000, while "min-height" stops at 0.
  const Case cases[] = {
      {R"([])", "window settings: expected an object, got an array"},
      {R"("main")", "window settings: expected an object, got a string"},
      {R"({"width": "800"})", "window settings: \"width\" must be a number, got a string"},
      {R"({"min-width": true})", "window settings: \"min-width\" must be a number, got a boolean"},
      {R"({"create": 1})", "window settings: \"create\" must be a boolean, got a number"},
      {R"({"create": null})", "window settings: \"create\" must be a boolean, got null"},
      {R"({"title": ["a"]})", "window settings: \"title\" must be a string, got an array"},
      {R"({"url": 5})", "window settings: \"url\" must be a string, got a number"},
      {R"({"theme": 1})", "window settings: \"theme\" must be a string, got a number"},
      {R"({"label": "x", "colour": "red"})", "window settings: unknown key \"colour\""},
      {R"({"backgroundColor": "#07111"})",
       "window settings: \"backgroundColor\" must be \"#rrggbb\", \"#rrggbbaa\" or an array of 3 "
       "or 4 whole numbers from 0 to 255, got \"#07111\""},
      {R"({"backgroundColor": "#0711zz"})",
       "window settings: \"backgroundColor\" must be \"#rrggbb\", \"#rrggbbaa\" or an array of 3 "
       "or 4 whole numbers from 0 to 255, got \"#0711zz\""},
      {R"({"backgroundColor": [1, 2]})",
       "window settings: \"backgroundColor\" must be \"#rrggbb\", \"#rrggbbaa\" or an array of 3 "
       "or 4 whole numbers from 0 to 255, got an array of 2 items"},
      {R"({"backgroundColor": [1, 2, 3, 256]})",
       "window settings: \"backgroundColor[3]\" must be a whole number from 0 to 255, got 256"},
      {R"({"backgroundColor": [1, -2, 3]})",
       "window settings: \"backgroundColor[1]\" must be a whole number from 0 to 255, got -2"},
      {R"({"backgroundColor": [1.5, 2, 3]})",
       "window settings: \"backgroundColor[0]\" must be a whole number from 0 to 255, got 1.5"},
      {R"({"preventOverflow": {"width": 4294967296, "height": 0}})",
       "window settings: \"preventOverflow.width\" must be a whole number from 0 to 4294967295, "
       "got 4294967296"},
      {R"({"preventOverflow": {"width": 1}})",
       "window settings: \"preventOverflow\" is missing \"height\""},
      {R"({"preventOverflow": "yes"})",
       "window settings: \"preventOverflow\" must be true, false or an object {\"width\": "
       "number, \"height\": number}, got a string"},
      {R"({"trafficLightPosition": {"x": 1, "y": 2, "z": 3}})",
       "window settings: \"trafficLightPosition\" has an unknown key \"z\""},
      {R"({"traffic-light-position": {"x": "1", "y": 2}})",
       "window settings: \"traffic-light-position.x\" must be a number, got a string"},
      {R"({"windowEffects": {"effects": ["blur", 3]}})",
       "window settings: \"windowEffects.effects[1]\" must be a string, got a number"},
      {R"({"windowEffects": {"color": [1, 2, 300]}})",
       "window settings: \"windowEffects.color[2]\" must be a whole number from 0 to 255, got "
       "300"},
      {R"({"dataStoreIdentifier": [1, 2, 3]})",
       "window settings: \"dataStoreIdentifier\" must be an array of 16 whole numbers from 0 to "
       "255, got an array of 3 items"},
      {R"({"backgroundThrottling": "Suspend"})",
       "window settings: \"backgroundThrottling\" must be \"disabled\", \"suspend\" or "
       "\"throttle\", got \"Suspend\""},
      {R"({"scrollBarStyle": "fluent-overlay"})",
       "window settings: \"scrollBarStyle\" must be \"default\" or \"fluentOverlay\", got "
       "\"fluent-overlay\""},
      // Lengths and positions far past any screen would overflow the desktop's pixels.
      {R"({"width": 1e12})",
       "window settings: \"width\" must be a number from -100000 to 100000, got 1000000000000.0"},
      {R"({"min-height": -1})",
       "window settings: \"min-height\" must be a number from 0 to 100000, got -1"},
      {R"({"x": -100001})",
       "window settings: \"x\" must be a number from -100000 to 100000, got -100001"},
      {R"({"trafficLightPosition": {"x": 12, "y": 1e300}})",
       "window settings: \"trafficLightPosition.y\" must be a number from -100000 to 100000, got "
       "1e+300"},
      {R"({"proxyUrl": "127.0.0.1:1080"})",
       "window settings: \"proxyUrl\" must be an absolute URL, got \"127.0.0.1:1080\" (URI is "
       "not absolute, and no base URI was provided)"},
  };
  for (const auto& c : cases) {
    // The explicit string_view picks the overload that parses text; a bare character pointer could
    // also convert to a JSON string value.
    auto settings = read_window_settings(std::string_view(c.text));
    ASSERT_FALSE(settings.ok()) << c.text;
    // The whole message is compared, so a change of wording in the reader has to be repeated in
    // the table.
    EXPECT_EQ(settings.error().message, c.error) << c.text;
  }
}

// Covers input that cannot be parsed, then values that only a caller holding a JSON object can
// pass in. In every case the reader has to return an error; an exception would escape and fail the
// test.
TEST(WindowSettingsJson, MalformedTextIsAnErrorNotAnException) {
  using namespace std::string_literals;
  // A NUL would end the general reader's input: "{}" is all it would read of the last.
  for (const std::string& text : {""s, "{"s, R"({"width": 800,})"s, "{'width': 800}"s, "[1e400]"s,
                                  "{}\0{\"width\": 1e400}"s}) {
    // The strings carry their length, so the view also covers the bytes after the NUL. A number
    // too large for a double, such as 1e400, counts as malformed text and not as a value out of
    // range.
    auto settings = read_window_settings(std::string_view(text));
    ASSERT_FALSE(settings.ok()) << text;
    // Only the fixed beginning is compared, which leaves the detail after it free to vary.
    EXPECT_THAT(settings.error().message, StartsWith("window settings: malformed JSON: ")) << text;
  }
  // Numbers that JSON text cannot spell can reach the reader through the JSON overload.
  for (const double number :
       {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()}) {
    // NaN compares false with both limits, so a check for "below the minimum or above the maximum"
    // would let it through; the range test has to ask whether the number lies inside.
    auto settings = read_window_settings(json{{"height", number}});
    ASSERT_FALSE(settings.ok());
    EXPECT_THAT(settings.error().message,
                StartsWith("window settings: \"height\" must be a number from -100000 to 100000"));
  }
  // Strings that are not UTF-8 can reach the reader through the JSON overload; the error text
  // still comes out.
  auto bad_utf8 = read_window_settings(json{{"scrollBarStyle", "\xff\xfe"}});
  ASSERT_FALSE(bad_utf8.ok());
  EXPECT_THAT(bad_utf8.error().message,
              StartsWith("window settings: \"scrollBarStyle\" must be \"default\" or"));
}

}  // namespace
}  // namespace vantorel
