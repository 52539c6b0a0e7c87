// A budget of log lines for a report that outside input can cause at will: at most a set number
// a second, so a page cannot flood the log, with a count of the lines it held back.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <utility>

namespace vantorel {

class LineBudget {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;

  explicit LineBudget(std::size_t lines_per_second, Clock clock = std::chrono::steady_clock::now)
      : per_second_(lines_per_second), clock_(std::move(clock)) {}

  // Whether the next line may be written. When it may, `held_back` holds how many lines were
  // refused since the last one that was written.
  struct Grant {
    bool write = false;
    std::size_t held_back = 0;
  };
  Grant take() {
    std::lock_guard lock(mutex_);
    const auto now = clock_();
    if (!second_start_ || now - *second_start_ >= std::chrono::seconds(1)) {
      second_start_ = now;
      written_ = 0;
    }
    if (written_ >= per_second_) {
      ++held_back_;
      return {};
    }
    ++written_;
    return {true, std::exchange(held_back_, 0)};
  }

 private:
  std::mutex mutex_;
  const std::size_t per_second_;
  Clock clock_;
  std::optional<std::chrono::steady_clock::time_point> second_start_;
  std::size_t written_ = 0;
  std::size_t held_back_ = 0;
};

}  // namespace vantorel
