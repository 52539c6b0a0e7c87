// The numbers that name the windows and documents of a desktop.
#pragma once

#include <compare>
#include <cstdint>

namespace vantorel::desktop {

// A number that names one thing of one kind. Window and document numbers are both counters;
// as types of their own, one cannot be passed where the other is meant.
template <class Kind>
struct Id {
  std::uint64_t value = 0;
  auto operator<=>(const Id&) const = default;
};

// A window of the desktop. Numbers are never reused for another window.
using WindowId = Id<struct WindowKind>;

// One document a web view showed: scripts for it run only while it is on show. Numbers are
// never reused for another document.
using DocumentId = Id<struct DocumentKind>;

}  // namespace vantorel::desktop
