// The JSON text form of a window's settings (read_window_settings). The input is the text.
//
// Properties: a refusal starts with "window settings: "; the text and its parsed object read the
// same; an object that reads gives the same settings with every key spelled in camelCase, its
// kebab-case and snake_case spellings ("min-width", "disable_input_accessory_view") included.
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

// The object with every key in its camelCase spelling.
json in_camel_case(const json& object) {
  json out = json::object();
  for (const auto& [key, value] : object.items())
    out[camel_case(key)] = value;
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

  const Result<WindowSettings> from_camel = read_window_settings(in_camel_case(object));
  require(from_camel.ok() && *from_camel == *settings, "every key reads the same in camelCase");
  return 0;
}
