// The one guard around the shell's work inside a callback of a desktop toolkit or web engine (a
// C callback of GTK or WebKit, a delegate method, a block on a main queue): nothing may unwind
// through their frames, so whatever the work throws is caught and logged here.
#pragma once

#include <exception>
#include <string>
#include <utility>

#include "base/log.hpp"

namespace vantorel {

// Runs the work; true when it returned normally. On any exception it logs
// "<what> failed: <reason>" as an error and returns false, so the caller can still give the
// toolkit the answer it waits for (a decision handler must be called exactly once).
template <class Work>
bool guarded(const char* what, Work&& work) noexcept {
  try {
    std::forward<Work>(work)();
    return true;
  } catch (const std::exception& e) {
    log::error(std::string(what) + " failed: " + e.what());
  } catch (...) {
    log::error(std::string(what) + " failed with an unknown exception");
  }
  return false;
}

}  // namespace vantorel
