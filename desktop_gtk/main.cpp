/*
 * Hands control to vantorel::run and exits with status 0 once it returns.
 */
#include "desktop_gtk/run.hpp"

int main() {
  vantorel::run();
}
