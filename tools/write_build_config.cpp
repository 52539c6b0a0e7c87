// Writes the source file that compiles a build's panel URL into the program, after checking the
// URL with the very rule the program applies at start-up: a URL the program would refuse stops
// the build instead of making a program that can only exit with an error.
//
//   vantorel_write_build_config <file holding the panel URL> <output .cpp>

#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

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

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: vantorel_write_build_config <panel URL file> <output .cpp>\n";
    return 2;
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
      << "const char* vantorel::compiled_panel_url() { return " << cpp_literal(url) << "; }\n";
  out.close();
  if (!out) {
    std::cerr << "cannot write " << argv[2] << "\n";
    return 1;
  }
  return 0;
}
