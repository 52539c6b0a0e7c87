#import "desktop_mac/webview.h"

#include <string_view>
#include <utility>

#include "base/guarded.hpp"
#include "base/log.hpp"
#include "desktop/default_answers.hpp"
#include "desktop_mac/post_script.h"
#include "desktop_mac/scheme_router.h"
#include "desktop_mac/strings.h"

using namespace vantorel;

// The script message handler of the post. WebKit keeps it strongly, so it holds the web view
// weakly, by a pointer the web view clears before it goes.
@interface VantorelPost : NSObject <WKScriptMessageHandler>
@property(nonatomic) vantorel::mac::Webview* owner;
@end

@implementation VantorelPost

- (void)userContentController:(WKUserContentController*)userContentController
      didReceiveScriptMessage:(WKScriptMessage*)message {
  // Frames inside the page get no window.ipc; what they post through WebKit's own handler
  // object is not the post.
  if (_owner == nullptr || !message.frameInfo.isMainFrame ||
      ![message.body isKindOfClass:[NSDictionary class]]) {
    return;
  }
  guarded("handling a posted message",
          [&] { _owner->on_post((NSDictionary*)message.body, message.frameInfo); });
}

@end

namespace vantorel::mac {
namespace {

WKUserScript* user_script(const std::string& source, desktop::FrameScope frames) {
  return [[WKUserScript alloc] initWithSource:ns_string(source)
                                injectionTime:WKUserScriptInjectionTimeAtDocumentStart
                             forMainFrameOnly:frames == desktop::FrameScope::MainFrameOnly];
}

NSColor* ns_color(const Color& color) {
  return [NSColor colorWithSRGBRed:color.red / 255.0
                             green:color.green / 255.0
                              blue:color.blue / 255.0
                             alpha:color.alpha / 255.0];
}

WKWebViewConfiguration* make_configuration(const desktop::WebviewOptions& o) {
  WKWebViewConfiguration* configuration = [[WKWebViewConfiguration alloc] init];
  // Without site-data directories the core asks for data that lives in memory only. Otherwise
  // the store is WebKit's persistent one for this application, so the panel's login survives a
  // restart; where WebKit keeps it on disk is its own business.
  configuration.websiteDataStore = o.site_data ? [WKWebsiteDataStore defaultDataStore]
                                               : [WKWebsiteDataStore nonPersistentDataStore];
  [configuration.preferences setValue:@(YES) forKey:@"allowsPictureInPictureMediaPlayback"];
  // The Tab key also stops on links, so the panel can be used from the keyboard alone.
  [configuration.preferences setValue:@(YES) forKey:@"tabFocusesLinks"];
  // Scripts of the page are switched off; the shell's own page scripts still run.
  configuration.defaultWebpagePreferences.allowsContentJavaScript = !o.javascript_disabled;
  configuration.mediaTypesRequiringUserActionForPlayback =
      o.autoplay ? WKAudiovisualMediaTypeNone : WKAudiovisualMediaTypeAll;

  WKUserContentController* content = configuration.userContentController;
  // The post's script comes first, so window.ipc exists before any other script runs.
  [content addUserScript:user_script(post::page_script(), desktop::FrameScope::MainFrameOnly)];
  for (const auto& script : o.page_scripts)
    [content addUserScript:user_script(script.source, script.frames)];
  return configuration;
}

}  // namespace

std::optional<std::string> webkit_runtime_version() {
  NSBundle* bundle = [NSBundle bundleWithIdentifier:@"com.apple.WebKit"];
  id version = [bundle objectForInfoDictionaryKey:@"CFBundleVersion"];
  if (![version isKindOfClass:[NSString class]])
    return std::nullopt;
  return std_string((NSString*)version);
}

Webview::Webview(desktop::WebviewOptions options) : options_(std::move(options)) {}

Result<std::unique_ptr<Webview>> Webview::create(
    desktop::WebviewOptions options, NSRect frame,
    std::function<void(const desktop::DragEvent&)> on_drag) {
  if (![NSThread isMainThread])
    return fail("web views can only be created on the main thread");
  std::unique_ptr<Webview> self(new Webview(std::move(options)));
  desktop::WebviewOptions& o = self->options_;
  // Filled once here, so no report or question of the view asks whether the core listens.
  o.hooks = desktop::with_default_answers(std::move(o.hooks));

  WKWebViewConfiguration* configuration = make_configuration(o);
  // One handler per scheme; each knows this web view's label, so a request reaches the handler
  // of the web view that made it.
  NSMutableArray* handlers = [NSMutableArray array];
  for (auto& endpoint : o.scheme_handlers) {
    NSString* scheme = ns_string(endpoint.scheme);
    VantorelSchemeHandler* handler =
        [[VantorelSchemeHandler alloc] initWithLabel:o.label endpoint:std::move(endpoint)];
    [configuration setURLSchemeHandler:handler forURLScheme:scheme];
    [handlers addObject:handler];
  }
  o.scheme_handlers.clear();
  self->scheme_handlers_ = handlers;
  // The guarded schemes (o.guarded_schemes) are not stopped in the page's process here: WebKit's
  // public API runs no code of the application there, so their handlers' own checks are all.

  Webview* raw = self.get();
  self->post_ = [[VantorelPost alloc] init];
  self->post_.owner = raw;
  [configuration.userContentController addScriptMessageHandler:self->post_ name:@(post::kName)];

  VantorelWebView* view = [[VantorelWebView alloc] initWithFrame:frame configuration:configuration];
  if (view == nil)
    return fail("WebKit could not create the web view");
  self->view_ = view;
  if (o.background_color) {
    view.underPageBackgroundColor = ns_color(*o.background_color);
  }
  view.autoresizingMask = NSViewWidthSizable | NSViewHeightSizable;
  view.allowsBackForwardNavigationGestures = o.back_forward_gestures;
  view.allowsMagnification = NO;
  view.hidden = !o.visible;
  if (o.user_agent)
    view.customUserAgent = ns_string(*o.user_agent);

  self->policies_ = [[VantorelPolicies alloc] initWithOwner:raw];
  view.navigationDelegate = self->policies_;
  view.UIDelegate = self->policies_;
  if (o.drag_handling)
    view.dragReport = std::move(on_drag);
  view.sideButtonReport = [raw](const desktop::SideButtonEvent& event) {
    raw->options_.hooks.on_side_button(event);
  };

  if (o.url != "about:blank") {
    NSURL* url = [NSURL URLWithString:ns_string(o.url)];
    if (url == nil)
      return fail("the web view's URL cannot be read: " + o.url);
    [view loadRequest:[NSURLRequest requestWithURL:url]];
  }
  return self;
}

Webview::~Webview() {
  detach_hooks();
  [view_.configuration.userContentController removeScriptMessageHandlerForName:@(post::kName)];
  view_.navigationDelegate = nil;
  view_.UIDelegate = nil;
  [view_ removeFromSuperview];
}

void Webview::detach_hooks() {
  for (VantorelSchemeHandler* handler in scheme_handlers_)
    [handler detach];
  post_.owner = nullptr;
  [policies_ detach];
  view_.dragReport = nullptr;
  view_.sideButtonReport = nullptr;
  options_.hooks = desktop::with_default_answers({});
}

void Webview::evaluate_script(const std::string& script) {
  [view_ evaluateJavaScript:ns_string(script) completionHandler:nil];
}

void Webview::evaluate_in_document(desktop::DocumentId document, const std::string& script) {
  // The token check runs in the page as well: the view may have moved on to a new document
  // whose "begins" has not reached the shell yet.
  if (document == desktop::DocumentId{} || document != document_)
    return;
  [view_ evaluateJavaScript:ns_string(post::in_document(document_token_, script))
          completionHandler:nil];
}

Result<void> Webview::reload() {
  // The stand-in for a failed page is about:blank: a reload is of the page that failed.
  if (!failed_url_.empty()) {
    if (NSURL* failed = [NSURL URLWithString:ns_string(failed_url_)]) {
      [view_ loadRequest:[NSURLRequest requestWithURL:failed]];
      return {};
    }
  }
  // A view whose content process ended before its first page committed has nothing to
  // reload: the page it was loading loads again.
  if ([view_ reload] == nil && view_.URL != nil)
    [view_ loadRequest:[NSURLRequest requestWithURL:view_.URL]];
  return {};
}

void Webview::set_zoom(double zoom) {
  view_.pageZoom = zoom;
}

Result<void> Webview::print() {
  NSPrintOperation* operation = [view_ printOperationWithPrintInfo:[NSPrintInfo sharedPrintInfo]];
  if (operation == nil)
    return fail("the page cannot be printed");
  if (view_.window == nil)
    return fail("the web view is in no window");
  [operation runOperationModalForWindow:view_.window
                               delegate:nil
                         didRunSelector:nullptr
                            contextInfo:nullptr];
  return {};
}

void Webview::page_committed(WKNavigation* navigation) {
  committed_url_ = std_string(view_.URL.absoluteString);
  if (navigation != nil && navigation == stand_in_)
    return;
  failed_url_.clear();
  if (!committed_url_.empty())
    options_.hooks.on_page_load(desktop::PageLoadEvent::Started, committed_url_);
}

void Webview::page_finished(WKNavigation* navigation) {
  if (navigation != nil && navigation == stand_in_) {
    stand_in_ = nil;
    return;
  }
  const std::string url = std_string(view_.URL.absoluteString);
  if (!url.empty())
    options_.hooks.on_page_load(desktop::PageLoadEvent::Finished, url);
}

void Webview::load_failed(const desktop::LoadFailure& failure) {
  const std::optional<desktop::FailurePage> page = options_.hooks.on_load_failed(failure);
  if (!page || failure.url.empty())
    return;
  // No base URL: the stand-in is of no origin the bridge grants anything to.
  stand_in_ = [view_ loadHTMLString:ns_string(page->html) baseURL:nil];
  failed_url_ = failure.url;
}

void Webview::on_post(NSDictionary* body, WKFrameInfo* frame) {
  id kind = body[@(post::kKindKey)];
  id token = body[@(post::kDocumentKey)];
  if (![kind isKindOfClass:[NSString class]] || ![token isKindOfClass:[NSString class]])
    return;
  // The URL of the frame that posted, as WebKit read it when the message was sent.
  const std::string url = std_string(frame.request.URL.absoluteString);
  if ([kind isEqualToString:@(post::kBegins)]) {
    document_token_ = std_string((NSString*)token);
    document_ = desktop::DocumentId{next_document_++};
    options_.hooks.on_document(url, document_);
    return;
  }
  id text = body[@(post::kTextKey)];
  // Only texts reach the shell, and only from the document on show.
  if (![kind isEqualToString:@(post::kPosted)] || ![text isKindOfClass:[NSString class]] ||
      std_string((NSString*)token) != document_token_) {
    return;
  }
  // The text's length in UTF-8 is counted on WebKit's own string, which copies nothing, so a
  // text over the limit is refused before it is converted; any other is converted once and
  // handed over from the conversion's own buffer (released with the autorelease pool, after the
  // hook).
  // Its length is the conversion's, not the C string's: a NUL in the text is part of it, for the
  // core to refuse, and does not end it.
  NSString* string = (NSString*)text;
  desktop::PostedMessage posted{url, document_, {}, false};
  const NSUInteger length = [string lengthOfBytesUsingEncoding:NSUTF8StringEncoding];
  if (length > options_.posted_message_limit) {
    posted.too_large = true;
  } else if (const char* utf8 = [string UTF8String]; utf8 != nullptr) {
    posted.text = std::string_view(utf8, length);
  }
  options_.hooks.on_posted_message(posted);
}

}  // namespace vantorel::mac
