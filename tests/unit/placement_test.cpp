#include "desktop/placement.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace vantorel::desktop {
namespace {

PixelRect rect(std::int64_t x, std::int64_t y, std::int64_t width, std::int64_t height) {
  return {{x, y}, {width, height}};
}

// A monitor whose work area is its whole area less a panel of `panel` pixels at the top.
Monitor monitor(PixelRect area, bool primary = false, std::int64_t panel = 0) {
  PixelRect work = area;
  work.position.y += panel;
  work.size.height -= panel;
  return Monitor{"", area, work, 1, primary};
}

// Two monitors side by side: a 1920 x 1080 primary with a 32-pixel top panel, and a 1280 x 1024
// one to its right.
const std::vector<Monitor> kTwo = {monitor(rect(0, 0, 1920, 1080), true, 32),
                                   monitor(rect(1920, 0, 1280, 1024))};

TEST(Placement, BringOnScreen) {
  struct Case {
    std::string name;
    std::vector<Monitor> monitors;
    PixelRect frame;
    std::optional<PixelRect> expected;
  };
  const std::vector<Case> cases = {
      {"wholly in a work area: left where it is", kTwo, rect(100, 100, 1450, 910), std::nullopt},
      {"wholly on the second monitor", kTwo, rect(2000, 10, 1000, 800), std::nullopt},
      {"under the top panel: pulled down below it", kTwo, rect(100, 0, 1450, 910),
       rect(100, 32, 1450, 910)},
      {"across both monitors: onto the one it overlaps most, kept as far in as it was", kTwo,
       rect(1500, 100, 1000, 700), rect(1920, 100, 1000, 700)},
      {"its monitor gone: onto the primary, same size", kTwo, rect(3400, 200, 800, 600),
       rect(1120, 200, 800, 600)},
      {"larger than the work area it is on: shrunk to it", kTwo, rect(1950, 50, 1450, 1100),
       rect(1920, 0, 1280, 1024)},
      {"left of and above the screen: pulled in at the top left", kTwo, rect(-42, -71, 1450, 910),
       rect(0, 32, 1450, 910)},
      {"no monitor known: nothing to do", {}, rect(-42, -71, 1450, 910), std::nullopt},
      {"no primary and overlapping none: onto the first",
       {monitor(rect(0, 0, 1366, 768)), monitor(rect(1366, 0, 1366, 768))},
       rect(-3000, 0, 1450, 910),
       rect(0, 0, 1366, 768)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(bring_on_screen(c.frame, c.monitors), c.expected);
    // Whatever it returns lies wholly in a work area.
    if (const auto moved = bring_on_screen(c.frame, c.monitors)) {
      EXPECT_TRUE(work_area_holding(*moved, c.monitors).has_value());
    }
  }
}

}  // namespace
}  // namespace vantorel::desktop
