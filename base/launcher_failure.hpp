// The failure text of a launcher the shell ran and waited for, the same on every desktop:
// "Launcher <command line> failed with <exit status>", each argument of the command line quoted,
// as in ["gio", "launch", "x.desktop", "https://a"], and the status as "exit status: 1" or
// "signal: 9".
#pragma once

#include <string>
#include <vector>

namespace vantorel {

std::string command_line_debug_form(const std::vector<std::string>& command);
// `wait_status` as waitpid() reports it.
std::string exit_status_debug_form(int wait_status);
std::string launcher_failure(const std::vector<std::string>& command, int wait_status);

}  // namespace vantorel
