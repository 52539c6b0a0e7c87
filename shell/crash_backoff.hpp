// When to reload a web view whose content process ended. The first crash reloads at once; a
// crash that follows the previous reload within a short while means the page takes the process
// down again, so each such crash waits twice as long as the one before (up to a ceiling). A
// page that crashes on every load then costs a reload a minute instead of a busy machine.
#pragma once

#include <chrono>
#include <optional>

namespace vantorel {

class CrashBackoff {
 public:
  using Clock = std::chrono::steady_clock;
  using Duration = std::chrono::milliseconds;

  struct Limits {
    Duration quick_crash{std::chrono::seconds(15)};  // a crash sooner than this after a reload
    Duration first_delay{std::chrono::seconds(1)};
    Duration max_delay{std::chrono::seconds(60)};
  };

  CrashBackoff() = default;
  explicit CrashBackoff(Limits limits) : limits_(limits) {}

  // Records a crash at `now` and returns how long to wait before reloading (zero: at once).
  Duration on_crash(Clock::time_point now);

  // Records that the reload happened at `now`.
  void on_reload(Clock::time_point now) { last_reload_ = now; }

 private:
  Limits limits_;
  std::optional<Clock::time_point> last_reload_;
  Duration last_delay_{0};
};

}  // namespace vantorel
