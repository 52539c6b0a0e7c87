// Compiled with the commands layer's include path: a command reaches the shell through its
// CommandContext, never through the application above it.
#include "app/application.hpp"
