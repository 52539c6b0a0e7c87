#include "shell/side_buttons.hpp"

#include <cmath>
#include <string_view>

namespace vantorel {
namespace {

std::string_view js_bool(bool value) {
  return value ? "true" : "false";
}

}  // namespace

std::string side_button_script(const desktop::SideButtonEvent& event) {
  // The page sees whole points, as it does for the pointer events WebKit makes itself.
  const long x = std::lround(event.x);
  const long y = std::lround(event.y);
  const std::string xs = std::to_string(x);
  const std::string ys = std::to_string(y);
  const std::string_view type =
      event.action == desktop::SideButtonAction::Press ? "mousedown" : "mouseup";

  // x/y, pageX/pageY and layerX/layerY are not part of MouseEventInit: the engine derives them
  // from clientX/clientY (and the scroll offset for the page coordinates). They are listed
  // anyway so the init dictionary reads as the full description of the event.
  std::string script;
  script.reserve(640);
  script += "(() => {\n";
  script += "  const target = document.elementFromPoint(" + xs + ", " + ys + ");\n";
  script += "  if (!target) return;\n";
  script += "  target.dispatchEvent(new MouseEvent('";
  script += type;
  script += "', {\n";
  script += "    view: window,\n";
  script += "    bubbles: true,\n";
  script += "    cancelable: true,\n";
  script += "    composed: true,\n";
  script += "    button: " + std::to_string(static_cast<int>(event.button)) + ",\n";
  script += "    buttons: " + std::to_string(event.buttons) + ",\n";
  script += "    detail: " + std::to_string(event.click_count) + ",\n";
  script += "    x: " + xs + ", y: " + ys + ",\n";
  script += "    clientX: " + xs + ", clientY: " + ys + ",\n";
  script += "    layerX: " + xs + ", layerY: " + ys + ",\n";
  script += "    pageX: " + xs + ", pageY: " + ys + ",\n";
  script += "    screenX: window.screenX + " + xs + ", screenY: window.screenY + " + ys + ",\n";
  script += "    ctrlKey: ";
  script += js_bool(event.ctrl);
  script += ", metaKey: ";
  script += js_bool(event.meta);
  script += ", shiftKey: ";
  script += js_bool(event.shift);
  script += ", altKey: ";
  script += js_bool(event.alt);
  script += ",\n  }));\n})();\n";
  return script;
}

}  // namespace vantorel
