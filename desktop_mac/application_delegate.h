// The NSApplication's delegate: the end of launching (activation policy, windows to the front,
// activation, then the first loop iteration's ready), the Dock's reopen, and the desktop's
// termination (Quit, ⌘Q, the Dock, log-out).
#pragma once

#import <AppKit/AppKit.h>

#include <functional>

@interface VantorelApplicationDelegate : NSObject <NSApplicationDelegate>

@property(nonatomic) std::function<void()> onLaunched;
// Takes whether a window is visible; the answer to AppKit is that same flag.
@property(nonatomic) std::function<void(bool)> onReopen;
@property(nonatomic) std::function<void()> onTerminate;

@end
