// The levelled log facade of the shell. Records go to the installed sink; with none installed
// they are discarded, unless a developer names the "Vantorel" domain (or "all") in GLib's
// G_MESSAGES_DEBUG variable, in which case they go to GLib's structured log.
#pragma once

#include <functional>
#include <string_view>

namespace vantorel::log {

enum class Level { Error, Warn, Info, Debug };

inline constexpr const char* kDomain = "Vantorel";

using Sink = std::function<void(Level, std::string_view message)>;

// Installs a sink (an empty function removes it). Meant for start-up and for tests.
void set_sink(Sink sink);

void write(Level level, std::string_view message);

inline void error(std::string_view message) {
  write(Level::Error, message);
}
inline void warn(std::string_view message) {
  write(Level::Warn, message);
}
inline void info(std::string_view message) {
  write(Level::Info, message);
}
inline void debug(std::string_view message) {
  write(Level::Debug, message);
}

}  // namespace vantorel::log
