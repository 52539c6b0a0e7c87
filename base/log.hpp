// The levelled log facade of the shell. Records go to the installed sink; with none installed
// they go to GLib's structured log (standard error, or the journal when standard error is the
// journal's, as for a program a desktop session starts): errors and warnings always, info and
// debug records only when a developer names the "Vantorel" domain (or "all") in GLib's
// G_MESSAGES_DEBUG variable.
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

// Whether a record of this level goes anywhere: a caller can skip composing one that does not.
bool enabled(Level level);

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
