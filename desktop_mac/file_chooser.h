// The desktop's file chooser for a page's file inputs: an open panel, as a sheet of the view's
// window (or modal when the view has none), that hands the engine what the user chose.
#pragma once

#import <AppKit/AppKit.h>
#import <WebKit/WebKit.h>

namespace vantorel::mac {

// Answers the engine's request through `completion`: the chosen URLs, or nil when cancelled.
void run_file_chooser(WKWebView* view, WKOpenPanelParameters* parameters,
                      void (^completion)(NSArray<NSURL*>* urls));

}  // namespace vantorel::mac
