// The side buttons held down over a web view, as every desktop reports them
// (desktop/side_button_tracker.hpp): each press or release carries the DOM's `buttons` bits as
// they are after it.
#include "desktop/side_button_tracker.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace vantorel::desktop {
namespace {

using dom_buttons::kBack;
using dom_buttons::kForward;
using dom_buttons::kPrimary;
using dom_buttons::kSecondary;

TEST(SideButtonTracker, EachEventCarriesTheButtonsHeldAfterIt) {
  struct Step {
    SideButtonAction action;
    SideButton button;
    std::uint32_t other_buttons;
    std::uint32_t buttons;  // what the event reports
  };
  constexpr auto kPress = SideButtonAction::Press;
  constexpr auto kRelease = SideButtonAction::Release;
  const std::vector<Step> steps = {
      {kPress, SideButton::Back, 0, kBack},
      {kPress, SideButton::Forward, 0, kBack | kForward},
      {kRelease, SideButton::Back, 0, kForward},
      // The pointer's other buttons come from the desktop, the side buttons from the record.
      {kPress, SideButton::Back, kPrimary | kForward, kPrimary | kBack | kForward},
      {kRelease, SideButton::Forward, kSecondary | kForward, kSecondary | kBack},
      {kRelease, SideButton::Back, 0, 0},
      // A release without its press (pressed before the view saw it) holds nothing.
      {kRelease, SideButton::Forward, 0, 0},
  };
  SideButtonTracker tracker;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE(i);
    const Step& step = steps[i];
    const SideButtonEvent event = tracker.track(step.action, step.button, step.other_buttons);
    EXPECT_EQ(event.action, step.action);
    EXPECT_EQ(event.button, step.button);
    EXPECT_EQ(event.buttons, step.buttons);
    EXPECT_EQ(tracker.held(), step.buttons & (kBack | kForward));
  }
}

TEST(SideButtonTracker, TheDomBitsOfTheSideButtons) {
  EXPECT_EQ(dom_bit(SideButton::Back), 8u);
  EXPECT_EQ(dom_bit(SideButton::Forward), 16u);
}

}  // namespace
}  // namespace vantorel::desktop
