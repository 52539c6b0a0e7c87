// Which of the mouse's side buttons (back, forward) are held down over a web view, the same on
// every desktop. A press or release of one becomes the core's event with the DOM's `buttons`
// bits as they are after it: the pressed button among them, the released one not, and whatever
// other side button is still down. The desktop converts its own button numbers, position,
// modifiers and click count.
#pragma once

#include <cstdint>

#include "desktop/page_requests.hpp"

namespace vantorel::desktop {

// The DOM's `buttons` bit of the side button.
std::uint32_t dom_bit(SideButton button);

class SideButtonTracker {
 public:
  // Records the press or release, and returns its event with the action, the button and
  // `buttons`: the side buttons held after it and `other_buttons`, the pointer's other buttons
  // that the desktop reports held (dom_buttons bits). The rest of the event is left as made.
  SideButtonEvent track(SideButtonAction action, SideButton button,
                        std::uint32_t other_buttons = 0);
  // The side buttons held down, as dom_buttons bits.
  std::uint32_t held() const { return held_; }

 private:
  std::uint32_t held_ = 0;
};

}  // namespace vantorel::desktop
