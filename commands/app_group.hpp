// The app command group: what the application is, and listeners for the events the application
// itself raises. Commands (docs/commands.md has the table):
//   name, version, identifier          -> the package identity's and the settings' texts
//   vantorel_version                   -> the shell's own version
//   bundle_type                        -> null: this desktop runs the program as built, from no
//                                         package format it could name
//   supports_multiple_windows          -> true
//   register_listener {event, handler} -> null; `handler` is a channel the page made, which gets
//                                         every later event of that name
//   remove_listener {event, handler}   -> null; fails when no such listener was registered
// The application raises one event: "reopen" (a second launch activated this instance), whose
// payload is {"hasVisibleWindows": bool}.
#pragma once

#include "shell/command_group.hpp"

namespace vantorel {

CommandGroup app_command_group();

}  // namespace vantorel
