// For the type check only: the WebKit API the macOS layer uses, declared as Apple documents it
// for macOS (WebKit framework, macOS 11 to 14 SDKs): the same class and protocol names,
// selectors, nullability, block types and enumerations. Members the layer does not use are left
// out. On a Mac the real <WebKit/WebKit.h> is used and this file is never seen.
#pragma once

#import <AppKit/AppKit.h>
#import <Foundation/Foundation.h>

// Declares interfaces and protocols with no implementations behind them, so code can be checked
// against these types but gets no behaviour from here. A WKWebViewConfiguration gathers the
// content controller, data store, preferences and scheme handlers, and a WKWebView is built from
// it. From then on events come back through the navigation, UI and download delegates, the script
// message handlers and the scheme handlers, and where an answer is needed a block is usually
// passed along to receive it. Up to the matching end macro an unannotated object pointer counts as
// nonnull.
NS_ASSUME_NONNULL_BEGIN

@class WKWebView, WKFrameInfo, WKNavigation, WKDownload, WKUserContentController;

// --- Security origin and frames ---------------------------------------------------------------
@interface WKSecurityOrigin : NSObject
- (instancetype)init NS_UNAVAILABLE;
@property(nonatomic, readonly, copy) NSString* protocol;
@property(nonatomic, readonly, copy) NSString* host;
// Zero when the URL uses its scheme's default port: an https page on 443 reports 0, so compare
// origins with that in mind.
@property(nonatomic, readonly) NSInteger port;
@end

@interface WKFrameInfo : NSObject <NSCopying>
@property(nonatomic, readonly, getter=isMainFrame) BOOL mainFrame;
@property(nonatomic, readonly, copy) NSURLRequest* request;
@property(nonatomic, readonly) WKSecurityOrigin* securityOrigin;
// Weak, so a frame info kept past its web view reads nil here.
@property(nonatomic, readonly, weak, nullable) WKWebView* webView;
@end

// --- User content ----------------------------------------------------------------------------
typedef NS_ENUM(NSInteger, WKUserScriptInjectionTime) {
  // Value 0: runs once the document element exists but before other content loads, which puts it
  // ahead of the page's own scripts. The next one, 1, runs after the document has loaded but
  // possibly before its subresources have.
  WKUserScriptInjectionTimeAtDocumentStart,
  WKUserScriptInjectionTimeAtDocumentEnd
};

// Immutable once made: changing a script means building a new one, and the controller below can
// only drop all its scripts together.
@interface WKUserScript : NSObject <NSCopying>
@property(nonatomic, readonly, copy) NSString* source;
@property(nonatomic, readonly) WKUserScriptInjectionTime injectionTime;
@property(nonatomic, readonly, getter=isForMainFrameOnly) BOOL forMainFrameOnly;
- (instancetype)initWithSource:(NSString*)source
                 injectionTime:(WKUserScriptInjectionTime)injectionTime
              forMainFrameOnly:(BOOL)forMainFrameOnly;
@end

@interface WKScriptMessage : NSObject
@property(nonatomic, readonly, copy) id body;
@property(nullable, nonatomic, readonly, weak) WKWebView* webView;
@property(nonatomic, readonly, copy) WKFrameInfo* frameInfo;
// The name the handler was registered under, which lets one handler object serve several names and
// tell them apart.
@property(nonatomic, readonly, copy) NSString* name;
@end

@protocol WKScriptMessageHandler <NSObject>
@required
- (void)userContentController:(WKUserContentController*)userContentController
      didReceiveScriptMessage:(WKScriptMessage*)message;
@end

@interface WKUserContentController : NSObject
@property(nonatomic, readonly, copy) NSArray<WKUserScript*>* userScripts;
- (void)addUserScript:(WKUserScript*)userScript;
- (void)removeAllUserScripts;
- (void)addScriptMessageHandler:(id<WKScriptMessageHandler>)scriptMessageHandler
                           name:(NSString*)name;
- (void)removeScriptMessageHandlerForName:(NSString*)name;
// The controller holds its message handlers strongly until they are removed by name, so a handler
// that owns the web view forms a cycle. Registering a second handler under a name already taken
// raises an exception.
@end

// --- Data store, preferences, configuration ----------------------------------------------------
@interface WKWebsiteDataStore : NSObject
+ (WKWebsiteDataStore*)defaultDataStore;
+ (WKWebsiteDataStore*)nonPersistentDataStore;
- (instancetype)init NS_UNAVAILABLE;
// YES for the default store, NO for one from nonPersistentDataStore. That method makes a new store
// at each call, so views that should share cookies must be given the same instance.
@property(nonatomic, readonly, getter=isPersistent) BOOL persistent;
@end

@interface WKPreferences : NSObject
@property(nonatomic) CGFloat minimumFontSize;
@property(nonatomic) BOOL javaScriptCanOpenWindowsAutomatically;
@end

@interface WKWebpagePreferences : NSObject
@property(nonatomic) BOOL allowsContentJavaScript API_AVAILABLE(macos(11.0));
@end

typedef NS_OPTIONS(NSUInteger, WKAudiovisualMediaTypes) {
  // These values are bits: audio is 1, video is 2, and both together are 3. None requires no user
  // gesture, so media may start by itself.
  WKAudiovisualMediaTypeNone = 0,
  WKAudiovisualMediaTypeAudio = 1 << 0,
  WKAudiovisualMediaTypeVideo = 1 << 1,
  WKAudiovisualMediaTypeAll = NSUIntegerMax
};

// Calls must keep their order: a response, then data in zero or more pieces, then didFinish.
// didFailWithError may end the task earlier, and nothing may follow either ending.
@protocol WKURLSchemeTask <NSObject>
@property(nonatomic, readonly, copy) NSURLRequest* request;
- (void)didReceiveResponse:(NSURLResponse*)response;
- (void)didReceiveData:(NSData*)data;
- (void)didFinish;
- (void)didFailWithError:(NSError*)error;
@end

@protocol WKURLSchemeHandler <NSObject>
- (void)webView:(WKWebView*)webView startURLSchemeTask:(id<WKURLSchemeTask>)urlSchemeTask;
- (void)webView:(WKWebView*)webView stopURLSchemeTask:(id<WKURLSchemeTask>)urlSchemeTask;
// An answer may come long after the start method returns, so a handler has to remember which tasks
// were stopped: messaging a task after its stop call raises an exception.
@end

@interface WKWebViewConfiguration : NSObject <NSCopying>
@property(nonatomic, strong) WKPreferences* preferences;
// The web view copies its configuration, but the copy refers to this same controller, so scripts
// and handlers added later still reach the view.
@property(nonatomic, strong) WKUserContentController* userContentController;
@property(nonatomic, strong) WKWebsiteDataStore* websiteDataStore;
@property(nullable, nonatomic, copy) NSString* applicationNameForUserAgent;
@property(nonatomic) WKAudiovisualMediaTypes mediaTypesRequiringUserActionForPlayback;
// Assigning nil restores the default preferences, so reading it does not give nil.
@property(null_resettable, nonatomic, copy) WKWebpagePreferences* defaultWebpagePreferences;
- (void)setURLSchemeHandler:(nullable id<WKURLSchemeHandler>)urlSchemeHandler
               forURLScheme:(NSString*)urlScheme;
- (nullable id<WKURLSchemeHandler>)urlSchemeHandlerForURLScheme:(NSString*)urlScheme;
// Scheme handlers must be set before the web view is created. Registering a scheme WebKit handles
// itself, such as https, or one that already has a handler, raises an exception.
@end

// --- Navigation --------------------------------------------------------------------------------
typedef NS_ENUM(NSInteger, WKNavigationType) {
  // Counting starts at 0 here and reaches 4 at FormResubmitted; Other is set to -1, so it does not
  // follow on as 5. A zeroed value therefore reads as a link click.
  WKNavigationTypeLinkActivated,
  WKNavigationTypeFormSubmitted,
  WKNavigationTypeBackForward,
  WKNavigationTypeReload,
  WKNavigationTypeFormResubmitted,
  WKNavigationTypeOther = -1,
};

typedef NS_ENUM(NSInteger, WKNavigationActionPolicy) {
  // Cancel is 0, Allow 1 and Download 2. After Download the navigation delegate receives the
  // WKDownload through didBecomeDownload.
  WKNavigationActionPolicyCancel,
  WKNavigationActionPolicyAllow,
  WKNavigationActionPolicyDownload API_AVAILABLE(macos(11.3)),
};

typedef NS_ENUM(NSInteger, WKNavigationResponsePolicy) {
  WKNavigationResponsePolicyCancel,
  WKNavigationResponsePolicyAllow,
  WKNavigationResponsePolicyDownload API_AVAILABLE(macos(11.3)),
};

// Serves as an identity: the object a load call returns is the one later passed to the delegate,
// so comparing pointers tells whose load finished or failed.
@interface WKNavigation : NSObject
@end

@interface WKNavigationAction : NSObject
@property(nonatomic, readonly, copy) WKFrameInfo* sourceFrame;
// Nil when the navigation asks for a new window. Messaging nil yields NO, so an isMainFrame test
// alone cannot tell that case from a subframe.
@property(nullable, nonatomic, readonly, copy) WKFrameInfo* targetFrame;
@property(nonatomic, readonly) WKNavigationType navigationType;
@property(nonatomic, readonly, copy) NSURLRequest* request;
@property(nonatomic, readonly) BOOL shouldPerformDownload API_AVAILABLE(macos(11.3));
@property(nonatomic, readonly) NSEventModifierFlags modifierFlags;
@property(nonatomic, readonly) NSInteger buttonNumber;
@end

@interface WKNavigationResponse : NSObject
@property(nonatomic, readonly, getter=isForMainFrame) BOOL forMainFrame;
@property(nonatomic, readonly, copy) NSURLResponse* response;
@property(nonatomic, readonly) BOOL canShowMIMEType;
@end

// --- Downloads (macOS 11.3) ----------------------------------------------------------------------
@protocol WKDownloadDelegate <NSObject>
@required
- (void)download:(WKDownload*)download
    decideDestinationUsingResponse:(NSURLResponse*)response
                 suggestedFilename:(NSString*)suggestedFilename
                 completionHandler:(void (^)(NSURL* _Nullable destination))completionHandler;
// The required method above must have its block called: nil cancels the download, and a URL must
// name a file that does not exist yet, in a directory that does.
@optional
- (void)downloadDidFinish:(WKDownload*)download;
- (void)download:(WKDownload*)download
    didFailWithError:(NSError*)error
          resumeData:(nullable NSData*)resumeData;
@end

API_AVAILABLE(macos(11.3))
@interface WKDownload : NSObject
@property(nonatomic, readonly, nullable) NSURLRequest* originalRequest;
@property(nonatomic, readonly, weak, nullable) WKWebView* webView;
// Weak, so something else must keep the delegate alive. Set it as soon as didBecomeDownload hands
// over the download, since the destination is asked of it.
@property(nonatomic, weak) id<WKDownloadDelegate> delegate;
- (void)cancel:(void (^_Nullable)(NSData* _Nullable resumeData))completionHandler;
@end

@protocol WKNavigationDelegate <NSObject>
@optional
- (void)webView:(WKWebView*)webView
    decidePolicyForNavigationAction:(WKNavigationAction*)navigationAction
                    decisionHandler:(void (^)(WKNavigationActionPolicy))decisionHandler;
- (void)webView:(WKWebView*)webView
    decidePolicyForNavigationResponse:(WKNavigationResponse*)navigationResponse
                      decisionHandler:(void (^)(WKNavigationResponsePolicy))decisionHandler;
- (void)webView:(WKWebView*)webView
    didStartProvisionalNavigation:(null_unspecified WKNavigation*)navigation;
- (void)webView:(WKWebView*)webView
    didFailProvisionalNavigation:(null_unspecified WKNavigation*)navigation
                       withError:(NSError*)error;
- (void)webView:(WKWebView*)webView didCommitNavigation:(null_unspecified WKNavigation*)navigation;
- (void)webView:(WKWebView*)webView didFinishNavigation:(null_unspecified WKNavigation*)navigation;
- (void)webView:(WKWebView*)webView
    didFailNavigation:(null_unspecified WKNavigation*)navigation
            withError:(NSError*)error;
- (void)webViewWebContentProcessDidTerminate:(WKWebView*)webView;
- (void)webView:(WKWebView*)webView
     navigationAction:(WKNavigationAction*)navigationAction
    didBecomeDownload:(WKDownload*)download API_AVAILABLE(macos(11.3));
- (void)webView:(WKWebView*)webView
    navigationResponse:(WKNavigationResponse*)navigationResponse
     didBecomeDownload:(WKDownload*)download API_AVAILABLE(macos(11.3));
// A load goes from provisional start to commit to finish. A failure before the commit arrives at
// didFailProvisionalNavigation, one after it at didFailNavigation. Each decision block must be
// called exactly once, though it may be called later; dropping it raises an exception.
@end

// --- UI delegate ---------------------------------------------------------------------------------
typedef NS_ENUM(NSInteger, WKMediaCaptureType) {
  // Plain numbers 0, 1 and 2, not bits: CameraAndMicrophone is 2, so a mask test for the
  // microphone (1) would miss it.
  WKMediaCaptureTypeCamera,
  WKMediaCaptureTypeMicrophone,
  WKMediaCaptureTypeCameraAndMicrophone,
} API_AVAILABLE(macos(12.0));

typedef NS_ENUM(NSInteger, WKPermissionDecision) {
  WKPermissionDecisionPrompt,
  WKPermissionDecisionGrant,
  WKPermissionDecisionDeny,
} API_AVAILABLE(macos(12.0));

@interface WKWindowFeatures : NSObject
@end

@interface WKOpenPanelParameters : NSObject
@property(nonatomic, readonly) BOOL allowsDirectories;
@property(nonatomic, readonly) BOOL allowsMultipleSelection;
@end

@protocol WKUIDelegate <NSObject>
@optional
- (nullable WKWebView*)webView:(WKWebView*)webView
    createWebViewWithConfiguration:(WKWebViewConfiguration*)configuration
               forNavigationAction:(WKNavigationAction*)navigationAction
                    windowFeatures:(WKWindowFeatures*)windowFeatures;
- (void)webViewDidClose:(WKWebView*)webView;
- (void)webView:(WKWebView*)webView
    runJavaScriptAlertPanelWithMessage:(NSString*)message
                      initiatedByFrame:(WKFrameInfo*)frame
                     completionHandler:(void (^)(void))completionHandler;
- (void)webView:(WKWebView*)webView
    runJavaScriptConfirmPanelWithMessage:(NSString*)message
                        initiatedByFrame:(WKFrameInfo*)frame
                       completionHandler:(void (^)(BOOL result))completionHandler;
- (void)webView:(WKWebView*)webView
    runJavaScriptTextInputPanelWithPrompt:(NSString*)prompt
                              defaultText:(nullable NSString*)defaultText
                         initiatedByFrame:(WKFrameInfo*)frame
                        completionHandler:(void (^)(NSString* _Nullable result))completionHandler;
- (void)webView:(WKWebView*)webView
    requestMediaCapturePermissionForOrigin:(WKSecurityOrigin*)origin
                          initiatedByFrame:(WKFrameInfo*)frame
                                      type:(WKMediaCaptureType)type
                           decisionHandler:(void (^)(WKPermissionDecision decision))decisionHandler
    API_AVAILABLE(macos(12.0));
- (void)webView:(WKWebView*)webView
    runOpenPanelWithParameters:(WKOpenPanelParameters*)parameters
              initiatedByFrame:(WKFrameInfo*)frame
             completionHandler:(void (^)(NSArray<NSURL*>* _Nullable URLs))completionHandler;
// Panel blocks must be called on every path, cancellation included, or the page's script stays
// waiting. For the text prompt nil means cancelled while an empty string is an answer; for the
// open panel nil means nothing was chosen. A web view returned for a new window must be built with
// the configuration passed in.
@end

// --- The web view --------------------------------------------------------------------------------
@interface WKWebView : NSView
@property(nonatomic, readonly, copy) WKWebViewConfiguration* configuration;
// Both delegates are weak, so the view's owner must hold them strongly or callbacks silently stop.
@property(nullable, nonatomic, weak) id<WKNavigationDelegate> navigationDelegate;
@property(nullable, nonatomic, weak) id<WKUIDelegate> UIDelegate;
- (instancetype)initWithFrame:(CGRect)frame
                configuration:(WKWebViewConfiguration*)configuration NS_DESIGNATED_INITIALIZER;
- (nullable instancetype)initWithCoder:(NSCoder*)coder NS_DESIGNATED_INITIALIZER;
- (nullable WKNavigation*)loadRequest:(NSURLRequest*)request;
- (nullable WKNavigation*)loadHTMLString:(NSString*)string baseURL:(nullable NSURL*)baseURL;
@property(nullable, nonatomic, readonly, copy) NSString* title;
// May already name a page that is still loading, so it can run ahead of the document on show until
// the commit.
@property(nullable, nonatomic, readonly, copy) NSURL* URL;
@property(nonatomic, readonly, getter=isLoading) BOOL loading;
- (nullable WKNavigation*)reload;
- (void)stopLoading;
- (void)evaluateJavaScript:(NSString*)javaScriptString
         completionHandler:
             (void (^_Nullable)(_Nullable id, NSError* _Nullable error))completionHandler;
@property(nonatomic) BOOL allowsBackForwardNavigationGestures;
// Replaces the whole user agent string, whereas the configuration's applicationNameForUserAgent is
// only appended to the standard one.
@property(nullable, nonatomic, copy) NSString* customUserAgent;
@property(nonatomic) BOOL allowsLinkPreview;
@property(nonatomic) BOOL allowsMagnification;
@property(nonatomic) CGFloat magnification;
// Scales the content with a new layout, 1.0 being normal size, while magnification enlarges the
// view's content without laying it out again.
@property(nonatomic) CGFloat pageZoom API_AVAILABLE(macos(11.0));
@property(nonatomic, copy) NSColor* underPageBackgroundColor API_AVAILABLE(macos(12.0));
- (NSPrintOperation*)printOperationWithPrintInfo:(NSPrintInfo*)printInfo API_AVAILABLE(macos(11.0));
@end

NS_ASSUME_NONNULL_END
