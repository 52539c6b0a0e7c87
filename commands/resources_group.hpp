// The resources command group: `close {rid}` releases an object a page made through another
// command (a menu, an image), kept in the sending web view's resource table or, failing that,
// the application's. Answers null; an id in neither table fails. Another web view's or window's
// objects cannot be closed this way.
#pragma once

#include "shell/command_group.hpp"

namespace vantorel {

CommandGroup resources_command_group();

}  // namespace vantorel
