// The product's entry on this desktop: the application, then the shell.
#import <AppKit/AppKit.h>

#include <cstdlib>

#include "commands/builtin_groups.hpp"
#include "desktop_mac/mac_desktop.h"
#include "shell/run.hpp"
#include "shell/run_shell.hpp"

void vantorel::run() {
  // Not destroyed: the process ends from inside std::exit (or AppKit's own exit on termination),
  // with the windows and web views as they are.
  auto* desktop = new mac::MacDesktop();
  ShellConfig config = product_shell_config();
  add_product_groups(config);
  std::exit(run_shell(*desktop, std::move(config)));
}
