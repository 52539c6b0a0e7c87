// The back and forward side buttons of a mouse reach the page as synthetic DOM mouse events, so
// a page can handle them like any other button. The desktop reports the press or release; this
// file writes the script that dispatches the event on the element under the pointer.
#pragma once

#include <string>

#include "desktop/page_requests.hpp"

namespace vantorel {

// The script that dispatches the "mousedown" (press) or "mouseup" (release) MouseEvent on the
// element under the pointer; it does nothing when no element is there.
std::string side_button_script(const desktop::SideButtonEvent& event);

}  // namespace vantorel
