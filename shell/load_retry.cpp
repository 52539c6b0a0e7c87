/*
 * Holds the state that decides how long the next retry waits and whether a pending one still
 * counts.
 */
#include "shell/load_retry.hpp"

#include <algorithm>

namespace vantorel {

LoadRetry::Duration LoadRetry::on_failure() {
  failing_ = true;
  ++attempt_;
  // Zero marks a fresh run; the default limits give 2, 4, 8, 16, then 30 seconds, as 32 is capped.
  last_delay_ = last_delay_ == Duration{0} ? limits_.first_delay
                                           : std::min(last_delay_ * 2, limits_.max_delay);
  return last_delay_;
}

void LoadRetry::on_failure_left_to_user() {
  failing_ = false;
  ++attempt_;
  last_delay_ = Duration{0};
}

void LoadRetry::on_success() {
  failing_ = false;
  last_delay_ = Duration{0};
}

}  // namespace vantorel
