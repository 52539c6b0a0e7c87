// The event command group: pages listen for events of the shell and of other pages, and emit
// their own. Commands (payloads are JSON objects):
//   listen   {event, target, handler}  -> the listener's id; the page's listener object learns it
//   unlisten {event, eventId}          -> null
//   emit     {event, payload}          -> null; reaches every listener of the event
//   emit_to  {target, event, payload}  -> null; reaches the listeners the target reaches
// Targets are shell/event_listeners.hpp's JSON form. Event names are checked to a safe set of
// characters, so a name is never more than data in the scripts that carry it.
#pragma once

#include "shell/command_group.hpp"

namespace vantorel {

CommandGroup event_command_group();

}  // namespace vantorel
