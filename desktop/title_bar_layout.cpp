#include "desktop/title_bar_layout.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace vantorel::desktop {
namespace {

// The farthest a button may be set in: a toolkit holds a widget's padding in 16 bits.
constexpr double kFarthest = std::numeric_limits<std::int16_t>::max();

// A position in whole points, kept within a screen's reach, so a stray value cannot overflow
// the rounding.
int whole_points(double points) {
  return static_cast<int>(std::lround(std::clamp(points, 0.0, kFarthest)));
}

}  // namespace

std::string decoration_layout(const WindowSettings& s) {
  std::string buttons;
  auto add = [&](bool wanted, const char* name) {
    if (!wanted)
      return;
    if (!buttons.empty())
      buttons += ",";
    buttons += name;
  };
  if (s.title_bar_style == TitleBarStyle::Overlay) {
    add(s.closable, "close");
    add(s.minimizable, "minimize");
    add(s.maximizable && s.resizable, "maximize");
    return buttons + ":";
  }
  add(s.minimizable, "minimize");
  add(s.maximizable && s.resizable, "maximize");
  add(s.closable, "close");
  return "menu:" + buttons;
}

GroupPlacement group_placement(const WindowSettings& s) {
  int left = kButtonsLeft;
  int top = kButtonsTop;
  if (s.traffic_light_position) {
    left = whole_points(s.traffic_light_position->x);
    top = whole_points(s.traffic_light_position->y);
  }
  GroupPlacement placement;
  placement.padding.left = std::min(left, kButtonsLeft);
  placement.padding.top = std::min(top, kButtonsTop);
  placement.padding.right = kGroupPaddingRight;
  placement.padding.bottom = kGroupPaddingBottom;
  placement.margin_left = left - placement.padding.left;
  placement.margin_top = top - placement.padding.top;
  return placement;
}

}  // namespace vantorel::desktop
