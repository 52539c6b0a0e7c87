// Starting the programs a desktop hands targets to (its launchers: xdg-open, gio, open), the same
// on every POSIX system. A program is always given its arguments as they are, never to a shell.
// Its standard input, output and error are /dev/null, it starts with no signal blocked and every
// signal handled the default way, and it inherits no descriptor of the application besides those
// three. Callable from any thread.
#pragma once

#include <string>
#include <vector>

#include "base/result.hpp"

namespace vantorel::desktop {

// Starts the command detached from the application: a middle process starts it in a session of
// its own and ends at once, so it is not the application's child, nothing is left to reap and
// closing the application does not end it. Returns once the program has been executed; fails
// with the system's text when it could not be (not on PATH, not executable, not a program), e.g.
// "No such file or directory".
Result<void> start_detached(const std::vector<std::string>& command);

// Runs the command and waits for it. Fails with the system's text when it cannot be started, and
// with "Launcher <command line> failed with <exit status>" (base/launcher_failure.hpp) when it
// ends otherwise than with status 0.
Result<void> run_launcher(const std::vector<std::string>& command);

}  // namespace vantorel::desktop
