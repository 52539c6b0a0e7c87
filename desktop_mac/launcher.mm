#import "desktop_mac/launcher.h"

#import <AppKit/AppKit.h>

#include "desktop_mac/strings.h"

namespace vantorel::mac {

std::vector<std::string> default_launcher_command(const std::string& target) {
  return {kOpen, target};
}

std::vector<std::string> application_launcher_command(const std::string& target,
                                                      const std::string& application) {
  return {kOpen, target, "-a", application};
}

Result<void> reveal_in_finder(const std::vector<std::string>& file_urls) {
  NSMutableArray<NSURL*>* urls = [NSMutableArray array];
  for (const auto& text : file_urls) {
    NSURL* url = [NSURL URLWithString:ns_string(text)];
    if (url == nil)
      return fail("not a file URL: " + text);
    [urls addObject:url];
  }
  // One call for every item, also for none: the Finder opens one window with them selected.
  [[NSWorkspace sharedWorkspace] activateFileViewerSelectingURLs:urls];
  return {};
}

}  // namespace vantorel::mac
