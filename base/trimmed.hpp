// Text without the white space around it.
#pragma once

#include <cctype>
#include <string>
#include <string_view>

namespace vantorel {

inline std::string trimmed(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())) != 0)
    text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())) != 0)
    text.remove_suffix(1);
  return std::string(text);
}

}  // namespace vantorel
