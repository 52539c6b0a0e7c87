// The JSON text form of a window's settings, read when a page asks for a new window at run time.
//
// Keys are the lowerCamelCase names of the settings table (`minWidth`, `titleBarStyle`, ...).
// Every multi-word key except `windowClassname` is also accepted in kebab-case ("min-width",
// "title-bar-style"), and `disableInputAccessoryView` also as "disable_input_accessory_view".
// A key given twice under two spellings, or a key the table does not know, makes the object
// invalid. A missing key takes its default; null for a key whose setting is optional means
// "not set".
//
// Values:
//   booleans, numbers and strings      as JSON booleans, numbers and strings
//   url                                a string: an http or https URL is an external URL, another
//                                      absolute URL a custom-scheme URL, anything else a path
//                                      into the asset store
//   proxyUrl                           a string holding an absolute URL
//   theme                              a string; "dark" in any letter case is dark, any other
//                                      word light
//   titleBarStyle                      a string; "transparent" and "overlay" in any letter case
//                                      name those styles, any other word is visible
//   backgroundColor, windowEffects.color
//                                      "#rrggbb" or "#rrggbbaa" (hex digits in either case), or
//                                      [r, g, b] or [r, g, b, a] with whole numbers from 0 to
//                                      255; alpha defaults to 255
//   preventOverflow                    true or false, or a margin {"width": w, "height": h}
//                                      with both whole numbers from 0 to 4294967295
//   trafficLightPosition               {"x": number, "y": number}, both required
//   windowEffects                      {"effects": [string, ...], "state": string,
//                                      "radius": number, "color": colour}, each optional
//                                      ("effects" defaults to an empty list)
//   dataStoreIdentifier                an array of 16 whole numbers from 0 to 255
//   backgroundThrottling               "disabled", "suspend" or "throttle"
//   scrollBarStyle                     "default" or "fluentOverlay"
//
// Whole numbers may be written with a fraction of zero (255.0). Bad input never throws: it gives
// an Error naming the key and the problem, such as
//   window settings: "width" must be a number, got a string
//   window settings: "backgroundColor[3]" must be a whole number from 0 to 255, got 256
#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/result.hpp"
#include "config/window_settings.hpp"

namespace vantorel {

Result<WindowSettings> read_window_settings(std::string_view json_text);
Result<WindowSettings> read_window_settings(const nlohmann::json& object);

// A std::string or a string literal converts to both a view and a JSON value; these say which.
inline Result<WindowSettings> read_window_settings(const std::string& json_text) {
  return read_window_settings(std::string_view(json_text));
}
inline Result<WindowSettings> read_window_settings(const char* json_text) {
  return read_window_settings(std::string_view(json_text));
}

}  // namespace vantorel
