// The program: run() starts the product; run_shell() starts the shell from any context, so
// tests and benchmarks can run the real shell with their own settings, assets and desktop.
#pragma once

namespace vantorel {

// The whole program. Does not return: the process ends from inside the event loop.
[[noreturn]] void run();

}  // namespace vantorel
