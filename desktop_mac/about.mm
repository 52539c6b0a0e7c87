#import "desktop_mac/about.h"

#import <AppKit/AppKit.h>

#include "desktop_mac/strings.h"

namespace vantorel::mac {

void show_about_panel(const desktop::AboutInfo& info) {
  // What is absent stays absent: options left out take AppKit's defaults (the bundle's name,
  // version and icon), and no copyright line is made up.
  NSMutableDictionary<NSAboutPanelOptionKey, id>* options = [NSMutableDictionary dictionary];
  if (info.name)
    options[NSAboutPanelOptionApplicationName] = ns_string(*info.name);
  if (info.version)
    options[NSAboutPanelOptionApplicationVersion] = ns_string(*info.version);
  if (info.short_version)
    options[NSAboutPanelOptionVersion] = ns_string(*info.short_version);
  if (info.copyright)
    options[@"Copyright"] = ns_string(*info.copyright);
  if (info.credits) {
    options[NSAboutPanelOptionCredits] =
        [[NSAttributedString alloc] initWithString:ns_string(*info.credits)];
  }
  if (options.count == 0) {
    [NSApp orderFrontStandardAboutPanel:nil];
  } else {
    [NSApp orderFrontStandardAboutPanelWithOptions:options];
  }
}

}  // namespace vantorel::mac
