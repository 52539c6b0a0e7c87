/*
 * Builds one line of text from a command and its wait status, through separate helpers for quoting
 * and status decoding.
 */
#include "base/launcher_failure.hpp"

#include <sys/wait.h>

namespace vantorel {
namespace {

std::string quoted(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    // Unescaped, a quote inside an argument would look like its end: a"b becomes "a\"b".
    if (c == '"' || c == '\\')
      out += '\\';
    out += c;
  }
  return out + "\"";
}

}  // namespace

std::string command_line_debug_form(const std::vector<std::string>& command) {
  std::string out = "[";
  for (std::size_t i = 0; i < command.size(); ++i)
    out += (i == 0 ? "" : ", ") + quoted(command[i]);
  return out + "]";
}

std::string exit_status_debug_form(int wait_status) {
  // WEXITSTATUS is meaningful only once WIFEXITED holds; on Linux, 256 gives "exit status: 1".
  if (WIFEXITED(wait_status))
    return "exit status: " + std::to_string(WEXITSTATUS(wait_status));
  if (WIFSIGNALED(wait_status))
    return "signal: " + std::to_string(WTERMSIG(wait_status));
  // Neither exited nor killed, such as a stopped child: the raw number is shown.
  return "wait status: " + std::to_string(wait_status);
}

std::string launcher_failure(const std::vector<std::string>& command, int wait_status) {
  return "Launcher " + command_line_debug_form(command) + " failed with " +
         exit_status_debug_form(wait_status);
}

}  // namespace vantorel
