// Opening and revealing on this desktop: the default handler is xdg-open, an application is
// started from its desktop entry by `gio launch`, and items are revealed through the file
// manager's org.freedesktop.FileManager1 service on the session bus. Targets always travel as
// one argument of their own; no shell is involved. Everything here may run on any thread.
#pragma once

#include <string>
#include <vector>

#include "base/launcher_failure.hpp"
#include "base/result.hpp"

namespace vantorel::gtk {

// The launcher that hands a target to its default handler.
std::vector<std::string> default_launcher_command(const std::string& target);

// The launcher that opens a target with an application. `desktop_entry` is the file of the
// application's desktop entry when one was found for the name, else the name as given.
std::vector<std::string> application_launcher_command(const std::string& desktop_entry,
                                                      const std::string& target);

// The file of the desktop entry of the named application: the entry whose id is the name (with
// ".desktop" added when it lacks it), else the first entry whose Name is the name. Empty when
// there is none.
std::string find_desktop_entry(const std::string& application);

// Starts the command detached from this process: it forks twice, the grandchild starts a new
// session with standard input, output and error on /dev/null, and the middle process is reaped
// at once. Returns once the command has been executed; fails with the system's text when it
// could not be.
Result<void> start_detached(const std::vector<std::string>& command);

// Runs the command with standard input, output and error on /dev/null and waits for it. Fails
// with the system's text when it cannot be started, and with its launcher_failure text when it
// ends otherwise than with success.
Result<void> run_launcher(const std::vector<std::string>& command);

// One org.freedesktop.FileManager1.ShowItems call on the session bus with the URIs and an empty
// startup id. Fails with the bus's text.
Result<void> show_items(const std::vector<std::string>& uris);

}  // namespace vantorel::gtk
