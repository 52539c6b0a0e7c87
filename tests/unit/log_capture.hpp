// Collects the records written to the log facade while it lives.
#pragma once

#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "base/log.hpp"

namespace vantorel::testing {

class LogCapture {
 public:
  using Record = std::pair<log::Level, std::string>;

  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<Record> records() const;
  // The messages written at one level, in order.
  std::vector<std::string> messages(log::Level level) const;

 private:
  mutable std::mutex mutex_;
  std::vector<Record> records_;
};

}  // namespace vantorel::testing
