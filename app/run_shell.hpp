// Starting the shell from any context: the product's run() calls run_shell() with the product's
// own configuration; tests and benchmarks call it with theirs and a desktop of their choice.
#pragma once

// The product's configuration comes with this header, since every program that starts the shell
// starts it with that configuration or one made from it.
#include "app/product.hpp"
#include "app/shell_config.hpp"
#include "desktop/desktop.hpp"

namespace vantorel {

// Starts the shell and runs its loop. Returns the exit status: 0 for a normal end (last window
// closed, or the desktop terminating the application), 101 after a fatal failure, whose message
// is then on `err`.
int run_shell(desktop::Desktop& desktop, ShellConfig config);

}  // namespace vantorel
