// The numbers that name the windows, web views and documents of a desktop.
#pragma once

#include <compare>
#include <cstdint>

namespace vantorel::desktop {

// A number that names one thing of one kind. Window, web view and document numbers are all
// counters; as types of their own, one cannot be passed where another is meant.
template <class Kind>
struct Id {
  std::uint64_t value = 0;
  auto operator<=>(const Id&) const = default;
};

// A window of the desktop. Numbers are never reused for another window.
using WindowId = Id<struct WindowKind>;

// A web view the core made. Numbers are never reused for another web view, so a job that waited
// for one never reaches a later view that took the same label.
using WebviewId = Id<struct WebviewKind>;

// One document a web view showed: scripts for it run only while it is on show. Numbers are
// never reused for another document.
using DocumentId = Id<struct DocumentKind>;

}  // namespace vantorel::desktop
