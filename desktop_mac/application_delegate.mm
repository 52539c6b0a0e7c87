#import "desktop_mac/application_delegate.h"

#include "base/guarded.hpp"

using namespace vantorel;

@implementation VantorelApplicationDelegate

- (void)applicationDidFinishLaunching:(NSNotification*)notification {
  // A regular application: a Dock icon and the menu bar.
  [NSApp setActivationPolicy:NSApplicationActivationPolicyRegular];
  for (NSWindow* window in [NSApp windows]) {
    if (window.isVisible)
      [window orderFront:nil];
  }
  if (@available(macOS 14.0, *)) {
    [NSApp activate];
  } else {
    [NSApp activateIgnoringOtherApps:YES];
  }
  auto launched = self.onLaunched;
  if (launched)
    guarded("the end of launching", [&] { launched(); });
}

- (BOOL)applicationShouldHandleReopen:(NSApplication*)sender hasVisibleWindows:(BOOL)flag {
  auto reopen = self.onReopen;
  if (reopen)
    guarded("a reopen", [&] { reopen(flag == YES); });
  // With no visible window AppKit does nothing of its own: a minimised window stays minimised.
  return flag;
}

- (NSApplicationTerminateReply)applicationShouldTerminate:(NSApplication*)sender {
  // Nothing holds the termination back: the core delivers its exit, then AppKit ends the
  // process with status 0.
  auto terminate = self.onTerminate;
  if (terminate)
    guarded("terminating", [&] { terminate(); });
  return NSTerminateNow;
}

// The last window's closing is the core's to answer, not AppKit's.
- (BOOL)applicationShouldTerminateAfterLastWindowClosed:(NSApplication*)sender {
  return NO;
}

@end
