// The JSON text form of a window's settings (read_window_settings). The input is the text.
//
// Properties: a refusal starts with "window settings: "; the text and its parsed object read the
// same; an object that reads gives the same settings with every key in camelCase, and again
// with every key in kebab-case (windowClassname, which has no kebab spelling, kept as it is).
#include <string>

#include "config/window_settings_json.hpp"
#include "fuzz_input.hpp"

namespace {

using namespace vantorel;
using fuzz::require;
using nlohmann::json;

// "min-width" and "disable_input_accessory_view" -> "minWidth", "disableInputAccessoryView".
std::string camel_case(std::string_view key) {
  std::string out;
  bool raise = false;
  for (const char c : key) {
    if (c == '-' || c == '_') {
      raise = true;
      continue;
    }
    out += raise && c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    raise = false;
  }
  return out;
}

// "minWidth" -> "min-width".
std::string kebab_case(std::string_view key) {
  std::string out;
  for (const char c : key) {
    if (c >= 'A' && c <= 'Z') {
      out += '-';
      out += static_cast<char>(c - 'A' + 'a');
    } else {
      out += c;
    }
  }
  return out;
}

json respelled(const json& object, std::string (*spell)(std::string_view)) {
  json out = json::object();
  for (const auto& [key, value] : object.items())
    out[key == "windowClassname" ? key : spell(key)] = value;
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = fuzz::as_text(data, size);
  const Result<WindowSettings> settings = read_window_settings(text);
  if (!settings) {
    require(settings.error().message.starts_with("window settings: "),
            "a refusal says that it is about window settings");
    return 0;
  }

  const json object = json::parse(text);
  const Result<WindowSettings> from_object = read_window_settings(object);
  require(from_object.ok() && *from_object == *settings, "the text and its object read the same");

  const json camel = respelled(object, camel_case);
  const Result<WindowSettings> from_camel = read_window_settings(camel);
  require(from_camel.ok() && *from_camel == *settings, "every key reads the same in camelCase");

  const Result<WindowSettings> from_kebab = read_window_settings(respelled(camel, kebab_case));
  require(from_kebab.ok() && *from_kebab == *settings, "every key reads the same in kebab-case");
  return 0;
}
