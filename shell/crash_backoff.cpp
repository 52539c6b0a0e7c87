/*
 * Computes the wait before a reload: with the default limits, successive quick crashes give 1, 2,
 * 4, 8, 16, 32, then 60 seconds, and any other crash resets it to zero.
 */
#include "shell/crash_backoff.hpp"

#include <algorithm>

namespace vantorel {

CrashBackoff::Duration CrashBackoff::on_crash(Clock::time_point now) {
  const bool quick = last_reload_ && now - *last_reload_ < limits_.quick_crash;
  if (!quick) {
    last_delay_ = Duration{0};
  } else if (last_delay_ == Duration{0}) {
    last_delay_ = limits_.first_delay;
  } else {
    last_delay_ = std::min(last_delay_ * 2, limits_.max_delay);
  }
  return last_delay_;
}

}  // namespace vantorel
