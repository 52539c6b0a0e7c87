// The program on this desktop: run() starts the application and runs the product's shell
// (app/run_shell.hpp).
#pragma once

namespace vantorel {

// The whole program. Does not return: the process ends from inside the event loop.
[[noreturn]] void run();

}  // namespace vantorel
