#include "base/log.hpp"

#include <glib.h>

#include <cstring>
#include <mutex>
#include <string>

namespace vantorel::log {
namespace {

// The main thread and the worker pool's threads (a job that fails, a scheme answer dropped on a
// worker) both write records, and a test installs its sink from its own thread.
std::mutex sink_mutex;
Sink installed_sink;
// One record at a time through GLib's writer: it formats the time with the C library's time-zone
// state, whose own lock a race detector cannot see, and records from several threads then never
// interleave.
std::mutex writer_mutex;

// Whether G_MESSAGES_DEBUG asks for our records; read once, as GLib itself does.
bool developer_asked_for_records() {
  static const bool asked = [] {
    const char* wanted = g_getenv("G_MESSAGES_DEBUG");
    if (wanted == nullptr)
      return false;
    g_auto(GStrv) domains = g_strsplit_set(wanted, " ,", -1);
    for (char** d = domains; *d != nullptr; ++d) {
      if (std::strcmp(*d, "all") == 0 || std::strcmp(*d, kDomain) == 0)
        return true;
    }
    return false;
  }();
  return asked;
}

GLogLevelFlags glib_level(Level level) {
  // GLib's own "error" level aborts the process, so our errors are logged as critical.
  switch (level) {
    case Level::Error:
      return G_LOG_LEVEL_CRITICAL;
    case Level::Warn:
      return G_LOG_LEVEL_WARNING;
    case Level::Info:
      return G_LOG_LEVEL_INFO;
    case Level::Debug:
      return G_LOG_LEVEL_DEBUG;
  }
  return G_LOG_LEVEL_DEBUG;
}

// The journal's priority of a level (syslog's numbers), which GLib's writers expect in the record.
const char* priority(Level level) {
  switch (level) {
    case Level::Error:
      return "3";
    case Level::Warn:
      return "4";
    case Level::Info:
      return "6";
    case Level::Debug:
      return "7";
  }
  return "7";
}

bool sink_installed() {
  std::lock_guard lock(sink_mutex);
  return static_cast<bool>(installed_sink);
}

}  // namespace

bool enabled(Level level) {
  return level == Level::Error || level == Level::Warn || developer_asked_for_records() ||
         sink_installed();
}

void set_sink(Sink sink) {
  std::lock_guard lock(sink_mutex);
  installed_sink = std::move(sink);
}

void write(Level level, std::string_view message) {
  Sink sink;
  {
    std::lock_guard lock(sink_mutex);
    sink = installed_sink;
  }
  if (sink) {
    sink(level, message);
    return;
  }
  if ((level == Level::Info || level == Level::Debug) && !developer_asked_for_records())
    return;
  const std::string text(message);
  const GLogField fields[] = {
      {"PRIORITY", priority(level), -1},
      {"GLIB_DOMAIN", kDomain, -1},
      {"SYSLOG_IDENTIFIER", "vantorel", -1},
      {"MESSAGE", text.c_str(), -1},
  };
  std::lock_guard lock(writer_mutex);
  g_log_structured_array(glib_level(level), fields, G_N_ELEMENTS(fields));
}

}  // namespace vantorel::log
