// The program on this desktop: run() opens the display, becomes the session's instance of the
// application and runs the product's shell (app/run_shell.hpp), which tests and benchmarks run
// with their own settings, assets and desktop instead.
#pragma once

namespace vantorel {

// The whole program. Does not return: the process ends from inside the event loop.
[[noreturn]] void run();

}  // namespace vantorel
