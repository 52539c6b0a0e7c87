// Opening and revealing on this desktop: the default handler is xdg-open, an application is
// started from its desktop entry by `gio launch`, and items are revealed through the file
// manager's org.freedesktop.FileManager1 service on the session bus. Targets always travel as
// one argument of their own; no shell is involved. Everything here may run on any thread; the
// commands are started by the desktop core's spawner (desktop/process_spawner.hpp).
#pragma once

#include <string>
#include <vector>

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

// One org.freedesktop.FileManager1.ShowItems call on the session bus with the URIs and an empty
// startup id. Fails with the bus's text.
Result<void> show_items(const std::vector<std::string>& uris);

}  // namespace vantorel::gtk
