// Writes the source file that compiles a build's panel URL and look into the program, after
// checking the URL with the very rule the program applies at start-up: a URL the program would
// refuse stops the build instead of making a program that can only exit with an error.
//
//   vantorel_write_build_config <file holding the panel URL> <output .cpp> [setting=value...]
//
// Settings (each optional; the product's value otherwise): name=<product name>,
// window=<width>x<height>, background=#rrggbb, inspector=on|off, spelling=on|off,
// zoom-keys=on|off.

#include <charconv>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <string_view>

#include "base/absolute_uri.hpp"

namespace {

// The text as a C++ string literal: printable ASCII as it stands, every other byte escaped.
std::string cpp_literal(const std::string& text) {
  static const char* const digits = "0123456789abcdef";
  std::string out = "\"";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\' || c == '?') {
      out += '\\';
      out += c;
    } else if (byte >= 0x20 && byte < 0x7f) {
      out += c;
    } else {
      // Octal escapes end after three digits, so a following character is never swallowed.
      out += '\\';
      out += digits[(byte >> 6) & 7];
      out += digits[(byte >> 3) & 7];
      out += digits[byte & 7];
    }
  }
  return out + "\"";
}

// The product's look; a build for another panel may change each part.
struct Look {
  std::string name = "Vantorel";
  int width = 1440;
  int height = 900;
  unsigned background = 0x07111f;  // the navy of the built-in page
  bool inspector = false;
  bool spelling = true;
  bool zoom_keys = false;
};

// Reads "on" or "off" into `out`; false for any other word.
bool read_switch(std::string_view value, bool& out) {
  if (value != "on" && value != "off")
    return false;
  out = value == "on";
  return true;
}

bool read_number(std::string_view text, int base, auto& out) {
  const auto* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, out, base);
  return error == std::errc() && stop == end && !text.empty();
}

// Reads one setting=value into the look; false (with a message) for a faulty one.
bool read_setting(std::string_view setting, Look& look) {
  const auto equals = setting.find('=');
  const std::string_view key = setting.substr(0, equals);
  const std::string_view value =
      equals == std::string_view::npos ? std::string_view() : setting.substr(equals + 1);
  if (key == "name" && !value.empty() && value.find('\n') == std::string_view::npos) {
    look.name = value;
    return true;
  }
  if (key == "window") {
    const auto x = value.find('x');
    if (x != std::string_view::npos && read_number(value.substr(0, x), 10, look.width) &&
        read_number(value.substr(x + 1), 10, look.height) && look.width >= 200 &&
        look.height >= 150 && look.width <= 16384 && look.height <= 16384)
      return true;
  }
  if (key == "background" && value.size() == 7 && value[0] == '#' &&
      read_number(value.substr(1), 16, look.background))
    return true;
  if ((key == "inspector" && read_switch(value, look.inspector)) ||
      (key == "spelling" && read_switch(value, look.spelling)) ||
      (key == "zoom-keys" && read_switch(value, look.zoom_keys)))
    return true;
  std::cerr << "Unknown or faulty build setting \"" << setting
            << "\": expected name=<text>, window=<width>x<height> (200x150 to 16384x16384), "
               "background=#rrggbb, inspector=on|off, spelling=on|off or zoom-keys=on|off\n";
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: vantorel_write_build_config <panel URL file> <output .cpp> "
                 "[setting=value...]\n";
    return 2;
  }
  Look look;
  for (int i = 3; i < argc; ++i) {
    if (!read_setting(argv[i], look))
      return 1;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::cerr << "cannot read " << argv[1] << "\n";
    return 1;
  }
  const std::string url{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (auto parsed = vantorel::parse_absolute_uri(url); !parsed) {
    std::cerr << "The panel URL must be an absolute URL, such as https://panel.example.com/login; "
              << "got \"" << url << "\": " << parsed.error().message << "\n";
    return 1;
  }
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out << "// Generated from the build settings of this executable; do not edit.\n"
      << "#include \"config/settings.hpp\"\n\n"
      << "const char* vantorel::compiled_panel_url() { return " << cpp_literal(url) << "; }\n"
      << "vantorel::CompiledLook vantorel::compiled_look() {\n"
      << "  return {" << cpp_literal(look.name) << ", " << look.width << ", " << look.height
      << ", {" << ((look.background >> 16) & 0xff) << ", " << ((look.background >> 8) & 0xff)
      << ", " << (look.background & 0xff) << ", 255}, " << (look.inspector ? "true" : "false")
      << ", " << (look.spelling ? "true" : "false") << ", " << (look.zoom_keys ? "true" : "false")
      << "};\n}\n";
  out.close();
  if (!out) {
    std::cerr << "cannot write " << argv[2] << "\n";
    return 1;
  }
  return 0;
}
