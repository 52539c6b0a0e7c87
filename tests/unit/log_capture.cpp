/*
 * Installs a log sink that copies records into a mutex-guarded vector, and reads them back as
 * copies taken under the same lock.
 */
#include "tests/unit/log_capture.hpp"

namespace vantorel::testing {

LogCapture::LogCapture() {
  // The sink captures this, so it must be uninstalled before the object dies.
  log::set_sink([this](log::Level level, std::string_view message) {
    std::lock_guard lock(mutex_);
    records_.emplace_back(level, std::string(message));
  });
}

LogCapture::~LogCapture() {
  log::set_sink({});
}

std::vector<LogCapture::Record> LogCapture::records() const {
  std::lock_guard lock(mutex_);
  return records_;
}

std::vector<std::string> LogCapture::messages(log::Level level) const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> out;
  for (const auto& [l, m] : records_) {
    if (l == level)
      out.push_back(m);
  }
  return out;
}

}  // namespace vantorel::testing
