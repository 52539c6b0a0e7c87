#include "desktop/side_button_tracker.hpp"

namespace vantorel::desktop {

std::uint32_t dom_bit(SideButton button) {
  return button == SideButton::Back ? dom_buttons::kBack : dom_buttons::kForward;
}

SideButtonEvent SideButtonTracker::track(SideButtonAction action, SideButton button,
                                         std::uint32_t other_buttons) {
  if (action == SideButtonAction::Press) {
    held_ |= dom_bit(button);
  } else {
    held_ &= ~dom_bit(button);
  }
  SideButtonEvent event;
  event.action = action;
  event.button = button;
  // Only the pointer's other buttons come from the desktop: the side buttons are this record's.
  constexpr std::uint32_t kSideBits = dom_buttons::kBack | dom_buttons::kForward;
  event.buttons = (other_buttons & ~kSideBits) | held_;
  return event;
}

}  // namespace vantorel::desktop
