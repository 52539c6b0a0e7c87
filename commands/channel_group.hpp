// The channel group, under the bridge's reserved name: its one command, fetch, hands a page the
// channel message kept under the data id of its request header. No permission guards it: a page
// can only collect what the shell sent it.
#pragma once

#include "shell/command_group.hpp"

namespace vantorel {

CommandGroup channel_command_group();

}  // namespace vantorel
