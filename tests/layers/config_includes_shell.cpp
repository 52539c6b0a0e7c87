// Compiled with the config layer's include path: a layer may not include one above it.
#include "shell/command_context.hpp"
