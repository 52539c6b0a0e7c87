// The web view's answers to pages, carried out as the core's hooks decide them: navigations,
// downloads, responses the engine cannot show, new windows, file inputs (NSOpenPanel), camera and
// microphone requests, script dialogs, and the end of the web content process. One object is the
// web view's navigation delegate and UI delegate; it also tells the web view of page loads.
#pragma once

#import <AppKit/AppKit.h>
#import <WebKit/WebKit.h>

namespace vantorel::mac {
class Webview;
}

@interface VantorelPolicies : NSObject <WKNavigationDelegate, WKUIDelegate, WKDownloadDelegate>

// The web view outlives this object's use: it clears the owner before it goes.
- (instancetype)initWithOwner:(vantorel::mac::Webview*)owner;
- (void)detach;

@end
