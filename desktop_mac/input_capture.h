// Input the shell takes from the web view before WebKit sees it: every drag over the view
// (reported to the core as enter, over, drop and leave, with file paths and positions) and the
// back and forward side buttons of the mouse (reported to the core, which passes them on to the
// page). The web view is this subclass of WKWebView, whose dragging-destination and
// other-mouse methods decide who gets each event.
#pragma once

#import <AppKit/AppKit.h>
#import <WebKit/WebKit.h>

#include <functional>

#include "desktop/desktop.hpp"

@interface VantorelWebView : WKWebView

// With a drag report the shell takes every drag; without one the drags go to WebKit.
@property(nonatomic) std::function<void(const vantorel::desktop::DragEvent&)> dragReport;
@property(nonatomic) std::function<void(const vantorel::desktop::SideButtonEvent&)>
    sideButtonReport;

@end
