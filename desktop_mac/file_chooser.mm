#import "desktop_mac/file_chooser.h"

namespace vantorel::mac {

void run_file_chooser(WKWebView* view, WKOpenPanelParameters* parameters,
                      void (^completion)(NSArray<NSURL*>* urls)) {
  NSOpenPanel* panel = [NSOpenPanel openPanel];
  panel.canChooseFiles = YES;
  panel.canChooseDirectories = parameters.allowsDirectories;
  panel.allowsMultipleSelection = parameters.allowsMultipleSelection;
  void (^done)(NSModalResponse) = ^(NSModalResponse result) {
    completion(result == NSModalResponseOK ? panel.URLs : nil);
  };
  if (view.window != nil) {
    [panel beginSheetModalForWindow:view.window completionHandler:done];
  } else {
    done([panel runModal]);
  }
}

}  // namespace vantorel::mac
