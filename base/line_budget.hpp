// A budget of log lines for a report that outside input can cause at will: at most a set number
// a second, so a page cannot flood the log, with a count of the lines it held back.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace vantorel {

// How many lines a second the shell writes at most of everything a page can make it write: a
// request with a wrong invoke key, a scheme request dropped without an answer, a body that could
// not be read. One budget holds them all, so a page that causes several kinds of line at once
// gets no more lines than one that causes one kind.
inline constexpr std::size_t kPageLinesPerSecond = 10;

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

  // The line to write for `text` (without its end of line), or nullopt when the budget holds it
  // back. A line written after some were held back says how many: whoever reads the log sees
  // that lines are missing, and how many.
  std::optional<std::string> line(std::string_view text) {
    const Grant grant = take();
    if (!grant.write)
      return std::nullopt;
    std::string out(text);
    if (grant.held_back > 0)
      out +=
          " (" + std::to_string(grant.held_back) + " more lines were held back before this one.)";
    return out;
  }

 private:
  // The main thread and the worker pool's threads meet here: a scheme request's responder that
  // goes unanswered reports it on the thread that let it go, a worker among them.
  std::mutex mutex_;
  const std::size_t per_second_;
  Clock clock_;
  std::optional<std::chrono::steady_clock::time_point> second_start_;
  std::size_t written_ = 0;
  std::size_t held_back_ = 0;
};

}  // namespace vantorel
