// The product's entry on this desktop: the application, then the shell.
#import <AppKit/AppKit.h>

#include <cstdlib>

#include "app/run_shell.hpp"
#include "desktop_mac/mac_desktop.h"
#include "desktop_mac/run.h"

void vantorel::run() {
  // Not destroyed: the process ends from inside std::exit (or AppKit's own exit on termination),
  // with the windows and web views as they are.
  auto* desktop = new mac::MacDesktop();
  ShellConfig config = product_shell_config();
  std::exit(run_shell(*desktop, std::move(config)));
}
