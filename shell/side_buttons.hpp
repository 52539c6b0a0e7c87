// The back and forward side buttons of a mouse reach the page as synthetic DOM mouse events, so
// a page can handle them like any other button. The desktop reports the press or release; this
// file writes the script that dispatches the event on the element under the pointer.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace vantorel {

enum class SideButtonAction { Press, Release };

// The DOM's numbers for the two side buttons (MouseEvent.button).
enum class SideButton : int { Back = 3, Forward = 4 };

// The DOM's bits for MouseEvent.buttons.
namespace dom_buttons {
inline constexpr std::uint32_t kPrimary = 1;
inline constexpr std::uint32_t kSecondary = 2;
inline constexpr std::uint32_t kAuxiliary = 4;
inline constexpr std::uint32_t kBack = 8;
inline constexpr std::uint32_t kForward = 16;
}  // namespace dom_buttons

struct SideButtonEvent {
  SideButtonAction action = SideButtonAction::Press;
  SideButton button = SideButton::Back;
  std::uint32_t buttons = 0;  // dom_buttons bits held down after this press or release
  int click_count = 1;
  // The pointer in the web view, in logical points with the origin at the top left.
  double x = 0, y = 0;
  bool ctrl = false, meta = false, shift = false, alt = false;
};

// Maps the desktop's pointer button number to a side button. X11 and Wayland number the back
// button 8 and the forward button 9; every other number is not a side button.
std::optional<SideButton> side_button_from_desktop(unsigned desktop_button);

// The script that dispatches the "mousedown" (press) or "mouseup" (release) MouseEvent on the
// element under the pointer; it does nothing when no element is there.
std::string side_button_script(const SideButtonEvent& event);

}  // namespace vantorel
