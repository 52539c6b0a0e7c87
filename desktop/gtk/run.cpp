/*
 * Reports on stderr and exits with status 101, never returning.
 */
#include <cstdio>
#include <cstdlib>

#include "app/run.hpp"

void vantorel::run() {
  std::fputs("vantorel: the window is not built yet\n", stderr);
  std::exit(101);
}
