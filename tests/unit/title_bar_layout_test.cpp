/*
 * Checks how window settings turn into a title bar, with two tables of cases. The first compares
 * the text from decoration_layout(), which names the buttons left and right of a colon. The second
 * compares the offset and dragging strip that group_placement() gives the floating button group.
 * Both build their input through settings(), and each case carries a name that is shown when it
 * fails.
 */
#include "desktop/title_bar_layout.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace vantorel::desktop {
namespace {

// Everything is allowed by default, so a case names only what it takes away. Cases with four bare
// values rely on this field order.
struct Abilities {
  bool closable = true;
  bool minimizable = true;
  bool maximizable = true;
  bool resizable = true;
};

WindowSettings settings(TitleBarStyle style, Abilities a) {
  WindowSettings s;
  s.title_bar_style = style;
  s.closable = a.closable;
  s.minimizable = a.minimizable;
  s.maximizable = a.maximizable;
  s.resizable = a.resizable;
  return s;
}

TEST(TitleBarLayout, ShowsTheButtonsTheSettingsAllowOnTheirSide) {
  struct Case {
    std::string name;
    TitleBarStyle style;
    Abilities abilities;
    // Buttons are separated by commas, with the left side before the colon and the right side
    // after it. An empty side leaves the colon in place, so no buttons at all on a floating bar
    // gives ":".
    std::string expected;
  };
  constexpr Abilities kAll{};
  const std::vector<Case> cases = {
      {"floating: all three on the left, close first", TitleBarStyle::Overlay, kAll,
       "close,minimize,maximize:"},
      {"floating, not closable", TitleBarStyle::Overlay, {.closable = false}, "minimize,maximize:"},
      {"floating, not minimizable: no gap where it was",
       TitleBarStyle::Overlay,
       {.minimizable = false},
       "close,maximize:"},
      {"floating, not maximizable",
       TitleBarStyle::Overlay,
       {.maximizable = false},
       "close,minimize:"},
      {"floating, maximizable but of a fixed size: no zoom",
       TitleBarStyle::Overlay,
       {.resizable = false},
       "close,minimize:"},
      {"floating, no button at all: both sides empty",
       TitleBarStyle::Overlay,
       {false, false, false, false},
       ":"},
      {"normal: the menu on the left, the buttons on the right, close last", TitleBarStyle::Visible,
       kAll, "menu:minimize,maximize,close"},
      {"transparent is laid out as a normal bar", TitleBarStyle::Transparent, kAll,
       "menu:minimize,maximize,close"},
      {"normal, close only",
       TitleBarStyle::Visible,
       {.minimizable = false, .maximizable = false},
       "menu:close"},
      {"normal, of a fixed size",
       TitleBarStyle::Visible,
       {.resizable = false},
       "menu:minimize,close"},
      {"normal, no button at all: the menu alone",
       TitleBarStyle::Visible,
       {false, false, false, false},
       "menu:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(decoration_layout(settings(c.style, c.abilities)), c.expected);
  }
}

TEST(TitleBarLayout, TheFloatingGroupStartsItsButtonsWhereTheSettingsSay) {
  struct Case {
    std::string name;
    std::optional<Position> buttons_at;
    // Holds the group's x and y offsets, then its strip in the order top, right, bottom, left.
    GroupPlacement expected;
  };
  // The dragging strip the group keeps around its buttons when nothing cuts it short.
  constexpr Insets kFullStrip{kButtonsTop, kGroupPaddingRight, kGroupPaddingBottom, kButtonsLeft};
  // The expected offset is the wanted position less the full strip, 5 on the left and 6 above, and
  // never below 0: 20, 10 gives 15, 4. Where the position is smaller than the strip, the strip
  // shrinks to it: x 2 gives offset 0 and a left strip of 2. At the far end 32762 + 5 and 32761 +
  // 6 both make 32767, the largest signed 16-bit value.
  const std::vector<Case> cases = {
      {"no position: the corner's own, filled by the group", std::nullopt, {0, 0, kFullStrip}},
      {"the default position given: the same", Position{5, 6}, {0, 0, kFullStrip}},
      {"further in: the whole group moves, its strip kept", Position{20, 10}, {15, 4, kFullStrip}},
      {"at the very corner: no strip on the left or above", Position{0, 0}, {0, 0, {0, 2, 6, 0}}},
      {"close to the left edge only: that side of the strip cut short",
       Position{2, 30},
       {0, 24, {6, 2, 6, 2}}},
      {"fractions of a point round to the nearest", Position{2.4, 3.5}, {0, 0, {4, 2, 6, 2}}},
      {"left of and above the window: held at its edges",
       Position{-40, -0.4},
       {0, 0, {0, 2, 6, 0}}},
      {"far past any screen: held where a toolkit's 16 bits still reach",
       Position{1e6, 1e6},
       {32762, 32761, kFullStrip}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WindowSettings s = settings(TitleBarStyle::Overlay, {});
    // Set after settings(), which leaves the position alone; an empty optional stands for no
    // position given.
    s.traffic_light_position = c.buttons_at;
    EXPECT_EQ(group_placement(s), c.expected);
  }
}

}  // namespace
}  // namespace vantorel::desktop
