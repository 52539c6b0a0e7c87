#import "desktop_mac/policies.h"

#include <string>

#include "base/guarded.hpp"
#include "base/log.hpp"
#include "desktop_mac/file_chooser.h"
#include "desktop_mac/strings.h"
#include "desktop_mac/webview.h"

using namespace vantorel;

namespace vantorel::mac {
namespace {

desktop::PermissionKind permission_kind(WKMediaCaptureType type) {
  switch (type) {
    case WKMediaCaptureTypeCamera:
      return desktop::PermissionKind::Camera;
    case WKMediaCaptureTypeMicrophone:
      return desktop::PermissionKind::Microphone;
    case WKMediaCaptureTypeCameraAndMicrophone:
      return desktop::PermissionKind::CameraAndMicrophone;
  }
  return desktop::PermissionKind::Other;
}

// The core's answer in WebKit's words. Asking the user is WebKit's own prompt here: it names the
// requesting origin, and the user's answer settles the request.
WKPermissionDecision permission_decision(desktop::PermissionDecision decision) {
  switch (decision) {
    case desktop::PermissionDecision::Allow:
      return WKPermissionDecisionGrant;
    case desktop::PermissionDecision::AskUser:
      return WKPermissionDecisionPrompt;
    case desktop::PermissionDecision::Deny:
      return WKPermissionDecisionDeny;
  }
  return WKPermissionDecisionDeny;
}

// A load the user or the page stopped, or one another load replaced, is not a failure.
bool is_cancellation(NSError* error) {
  if ([error.domain isEqualToString:NSURLErrorDomain] && error.code == NSURLErrorCancelled)
    return true;
  // WebKit's "frame load interrupted": a navigation turned into a download or was refused.
  return [error.domain isEqualToString:@"WebKitErrorDomain"] && error.code == 102;
}

// The core's name for why a load failed, from Foundation's URL loading errors.
desktop::LoadFailureKind failure_kind(NSError* error) {
  using Kind = desktop::LoadFailureKind;
  if (![error.domain isEqualToString:NSURLErrorDomain])
    return [error.domain isEqualToString:@"WebKitErrorDomain"] ? Kind::NotShown : Kind::Other;
  switch (error.code) {
    case NSURLErrorNotConnectedToInternet:
    case NSURLErrorInternationalRoamingOff:
    case NSURLErrorDataNotAllowed:
      return Kind::Offline;
    case NSURLErrorCannotFindHost:
    case NSURLErrorDNSLookupFailed:
      return Kind::HostNotFound;
    case NSURLErrorCannotConnectToHost:
      return Kind::Refused;
    case NSURLErrorNetworkConnectionLost:
      return Kind::Reset;
    case NSURLErrorTimedOut:
      return Kind::TimedOut;
    case NSURLErrorSecureConnectionFailed:
    case NSURLErrorServerCertificateHasBadDate:
    case NSURLErrorServerCertificateUntrusted:
    case NSURLErrorServerCertificateHasUnknownRoot:
    case NSURLErrorServerCertificateNotYetValid:
    case NSURLErrorClientCertificateRejected:
    case NSURLErrorClientCertificateRequired:
      return Kind::Certificate;
    default:
      return Kind::Other;
  }
}

// A path in the user's Downloads folder that no file takes yet: "name", "name 2", "name 3", …
NSURL* free_download_destination(NSString* suggested) {
  NSFileManager* files = [NSFileManager defaultManager];
  NSURL* folder = [[files URLsForDirectory:NSDownloadsDirectory
                                 inDomains:NSUserDomainMask] firstObject];
  if (folder == nil)
    return nil;
  NSString* name = suggested.length > 0 ? [suggested lastPathComponent] : @"download";
  NSURL* candidate = [folder URLByAppendingPathComponent:name];
  for (int n = 2; [files fileExistsAtPath:candidate.path]; ++n) {
    NSString* stem = [name stringByDeletingPathExtension];
    NSString* extension = [name pathExtension];
    NSString* numbered = [NSString stringWithFormat:@"%@ %d", stem, n];
    if (extension.length > 0)
      numbered = [numbered stringByAppendingPathExtension:extension];
    candidate = [folder URLByAppendingPathComponent:numbered];
  }
  return candidate;
}

}  // namespace
}  // namespace vantorel::mac

@implementation VantorelPolicies {
  mac::Webview* _owner;
}

- (instancetype)initWithOwner:(mac::Webview*)owner {
  if ((self = [super init]))
    _owner = owner;
  return self;
}

- (void)detach {
  _owner = nullptr;
}

- (desktop::DownloadDecision)downloadDecisionFor:(NSURL*)url {
  if (_owner == nullptr)
    return desktop::DownloadDecision::Cancel;
  return _owner->hooks().on_download(mac::std_string(url.absoluteString));
}

// --- Navigation delegate ------------------------------------------------------------------------

- (void)webView:(WKWebView*)webView
    decidePolicyForNavigationAction:(WKNavigationAction*)navigationAction
                    decisionHandler:(void (^)(WKNavigationActionPolicy))decisionHandler {
  WKNavigationActionPolicy policy = WKNavigationActionPolicyAllow;
  guarded("deciding a navigation", [&] {
    NSURL* url = navigationAction.request.URL;
    if (navigationAction.shouldPerformDownload) {
      policy = [self downloadDecisionFor:url] == desktop::DownloadDecision::Proceed
                   ? WKNavigationActionPolicyDownload
                   : WKNavigationActionPolicyCancel;
      return;
    }
    // A URL that cannot be read is allowed, as is every navigation once the core has let go.
    if (url == nil || _owner == nullptr)
      return;
    if (_owner->hooks().on_navigation(mac::std_string(url.absoluteString)) ==
        desktop::NavigationDecision::Refuse) {
      policy = WKNavigationActionPolicyCancel;
    }
  });
  decisionHandler(policy);
}

- (void)webView:(WKWebView*)webView
    decidePolicyForNavigationResponse:(WKNavigationResponse*)navigationResponse
                      decisionHandler:(void (^)(WKNavigationResponsePolicy))decisionHandler {
  WKNavigationResponsePolicy policy = WKNavigationResponsePolicyAllow;
  guarded("deciding a response", [&] {
    if (navigationResponse.canShowMIMEType)
      return;
    // Cancelled, the response leaves the page as it was and writes nothing.
    policy = [self downloadDecisionFor:navigationResponse.response.URL] ==
                     desktop::DownloadDecision::Proceed
                 ? WKNavigationResponsePolicyDownload
                 : WKNavigationResponsePolicyCancel;
  });
  decisionHandler(policy);
}

- (void)webView:(WKWebView*)webView
     navigationAction:(WKNavigationAction*)navigationAction
    didBecomeDownload:(WKDownload*)download {
  download.delegate = self;
}

- (void)webView:(WKWebView*)webView
    navigationResponse:(WKNavigationResponse*)navigationResponse
     didBecomeDownload:(WKDownload*)download {
  download.delegate = self;
}

- (void)webView:(WKWebView*)webView didCommitNavigation:(WKNavigation*)navigation {
  guarded("reporting a page load", [&] {
    if (_owner != nullptr)
      _owner->page_committed(navigation);
  });
}

- (void)webView:(WKWebView*)webView didFinishNavigation:(WKNavigation*)navigation {
  guarded("reporting a page load", [&] {
    if (_owner != nullptr)
      _owner->page_finished(navigation);
  });
}

- (void)reportFailure:(NSError*)error ofWebView:(WKWebView*)webView {
  if (mac::is_cancellation(error) || _owner == nullptr)
    return;
  guarded("reporting a failed load", [&] {
    NSString* url = error.userInfo[NSURLErrorFailingURLStringErrorKey];
    if (url == nil)
      url = webView.URL.absoluteString;
    _owner->load_failed(desktop::LoadFailure{mac::std_string(url),
                                             mac::failure_kind(error),
                                             mac::std_string(error.localizedDescription),
                                             0,
                                             {},
                                             {}});
  });
}

- (void)webView:(WKWebView*)webView
    didFailProvisionalNavigation:(WKNavigation*)navigation
                       withError:(NSError*)error {
  [self reportFailure:error ofWebView:webView];
}

- (void)webView:(WKWebView*)webView
    didFailNavigation:(WKNavigation*)navigation
            withError:(NSError*)error {
  [self reportFailure:error ofWebView:webView];
}

- (void)webViewWebContentProcessDidTerminate:(WKWebView*)webView {
  guarded("recovering from the web content process's end", [&] {
    if (_owner != nullptr)
      _owner->hooks().on_web_process_terminated();
  });
}

// --- Downloads the core let proceed ------------------------------------------------------------

- (void)download:(WKDownload*)download
    decideDestinationUsingResponse:(NSURLResponse*)response
                 suggestedFilename:(NSString*)suggestedFilename
                 completionHandler:(void (^)(NSURL* _Nullable destination))completionHandler {
  // Saved as downloads are saved on this desktop: into Downloads, under a name no file has.
  completionHandler(mac::free_download_destination(suggestedFilename));
}

- (void)download:(WKDownload*)download
    didFailWithError:(NSError*)error
          resumeData:(NSData*)resumeData {
  log::warn("a download failed: " + mac::std_string(error.localizedDescription));
}

// --- UI delegate ---------------------------------------------------------------------------------

- (WKWebView*)webView:(WKWebView*)webView
    createWebViewWithConfiguration:(WKWebViewConfiguration*)configuration
               forNavigationAction:(WKNavigationAction*)navigationAction
                    windowFeatures:(WKWindowFeatures*)windowFeatures {
  guarded("reporting a new-window request", [&] {
    if (_owner != nullptr) {
      _owner->hooks().on_new_window(mac::std_string(navigationAction.request.URL.absoluteString));
    }
  });
  // The desktop opens no window by itself: window.open returns null.
  return nil;
}

- (void)webView:(WKWebView*)webView
    runOpenPanelWithParameters:(WKOpenPanelParameters*)parameters
              initiatedByFrame:(WKFrameInfo*)frame
             completionHandler:(void (^)(NSArray<NSURL*>* _Nullable URLs))completionHandler {
  mac::run_file_chooser(webView, parameters, completionHandler);
}

- (void)webView:(WKWebView*)webView
    requestMediaCapturePermissionForOrigin:(WKSecurityOrigin*)origin
                          initiatedByFrame:(WKFrameInfo*)frame
                                      type:(WKMediaCaptureType)type
                           decisionHandler:
                               (void (^)(WKPermissionDecision decision))decisionHandler {
  WKPermissionDecision decision = WKPermissionDecisionDeny;
  guarded("deciding a device request", [&] {
    if (_owner == nullptr)
      return;
    // The document on show answers for the request, never a navigation's target.
    const desktop::PermissionRequest request{mac::permission_kind(type), _owner->committed_url()};
    decision = mac::permission_decision(_owner->hooks().on_permission_request(request).decision);
  });
  decisionHandler(decision);
}

// Script dialogs show nothing: the core's hook gives the page its answer, and without one alert
// returns, confirm is false and prompt is null.
- (desktop::ScriptDialogAnswer)answerDialog:(desktop::ScriptDialogKind)kind
                                    message:(NSString*)message {
  desktop::ScriptDialogAnswer answer;
  guarded("answering a script dialog", [&] {
    if (_owner != nullptr) {
      answer =
          _owner->hooks().on_script_dialog(desktop::ScriptDialog{kind, mac::std_string(message)});
    }
  });
  return answer;
}

- (void)webView:(WKWebView*)webView
    runJavaScriptAlertPanelWithMessage:(NSString*)message
                      initiatedByFrame:(WKFrameInfo*)frame
                     completionHandler:(void (^)(void))completionHandler {
  [self answerDialog:desktop::ScriptDialogKind::Alert message:message];
  completionHandler();
}

- (void)webView:(WKWebView*)webView
    runJavaScriptConfirmPanelWithMessage:(NSString*)message
                        initiatedByFrame:(WKFrameInfo*)frame
                       completionHandler:(void (^)(BOOL result))completionHandler {
  completionHandler(
      [self answerDialog:desktop::ScriptDialogKind::Confirm message:message].confirmed ? YES : NO);
}

- (void)webView:(WKWebView*)webView
    runJavaScriptTextInputPanelWithPrompt:(NSString*)prompt
                              defaultText:(NSString*)defaultText
                         initiatedByFrame:(WKFrameInfo*)frame
                        completionHandler:(void (^)(NSString* _Nullable result))completionHandler {
  const desktop::ScriptDialogAnswer answer = [self answerDialog:desktop::ScriptDialogKind::Prompt
                                                        message:prompt];
  completionHandler(answer.text ? mac::ns_string(*answer.text) : nil);
}

@end
