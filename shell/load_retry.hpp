// When to try a page again whose load failed (the panel's server down, no network). While the
// shell's failure page shows, the page is loaded again after a wait that doubles with each
// failure in a row, up to a ceiling; a page that loads ends the run of failures. The network
// coming back tries at once. Each failure opens a new attempt; a retry that finds a later
// attempt, or a page that has loaded meanwhile, does nothing.
#pragma once

#include <chrono>
#include <cstdint>

namespace vantorel {

class LoadRetry {
 public:
  using Duration = std::chrono::milliseconds;

  struct Limits {
    Duration first_delay{std::chrono::seconds(2)};
    Duration max_delay{std::chrono::seconds(30)};
  };

  LoadRetry() = default;
  explicit LoadRetry(Limits limits) : limits_(limits) {}

  // A load failed: opens a new attempt and says how long to wait before it.
  Duration on_failure();
  // A load failed that only the user can mend (a login, a certificate): no retry of an earlier
  // failure is wanted any more, and none is opened; the next failure waits the first delay.
  void on_failure_left_to_user();
  // A page committed: whatever retry is pending is no longer wanted.
  void on_commit() { failing_ = false; }
  // A page finished loading: the run of failures is over.
  void on_success();

  // The attempt that a retry, scheduled now, should carry.
  std::uint64_t attempt() const { return attempt_; }
  // Whether a retry of that attempt is still wanted: no later failure and no page since.
  bool wanted(std::uint64_t attempt) const { return failing_ && attempt == attempt_; }
  // Whether the error page shows, so that the network coming back should try at once.
  bool failing() const { return failing_; }

 private:
  Limits limits_;
  bool failing_ = false;
  std::uint64_t attempt_ = 0;
  Duration last_delay_{0};
};

}  // namespace vantorel
