// The shell's URL schemes on WebKit: one WKURLSchemeHandler per scheme of a web view's
// configuration. Each knows its web view's label and its endpoint, turns a WKURLSchemeTask into a
// SchemeRequest and answers through a Responder that finishes the task on the main thread
// exactly once, and not at all once WebKit has stopped it.
#pragma once

#import <Foundation/Foundation.h>
#import <WebKit/WebKit.h>

#include <string>

#include "desktop/desktop.hpp"

@interface VantorelSchemeHandler : NSObject <WKURLSchemeHandler>

- (instancetype)initWithLabel:(const std::string&)label
                     endpoint:(vantorel::desktop::SchemeEndpoint)endpoint;

// Lets go of the core's handler: from now on requests are refused.
- (void)detach;

@end
