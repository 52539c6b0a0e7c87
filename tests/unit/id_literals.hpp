// Window and document numbers as the tests write them: 1_window, 7_document.
#pragma once

#include "desktop/desktop.hpp"

namespace vantorel::testing {

constexpr desktop::WindowId operator""_window(unsigned long long number) {
  return desktop::WindowId{number};
}
constexpr desktop::DocumentId operator""_document(unsigned long long number) {
  return desktop::DocumentId{number};
}

}  // namespace vantorel::testing
