#import "desktop_mac/window.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "base/guarded.hpp"
#include "desktop_mac/monitors.h"
#include "desktop_mac/strings.h"

using namespace vantorel;

// Reports the window's close request, its closing and its becoming key to the Window.
@interface VantorelWindowDelegate : NSObject <NSWindowDelegate>
@property(nonatomic) vantorel::mac::Window* owner;
@end

@implementation VantorelWindowDelegate

- (BOOL)windowShouldClose:(NSWindow*)sender {
  bool close = true;
  guarded("a close request", [&] {
    if (_owner != nullptr)
      close = _owner->close_requested();
  });
  return close ? YES : NO;
}

- (void)windowWillClose:(NSNotification*)notification {
  guarded("a closing window", [&] {
    if (_owner != nullptr)
      _owner->closed();
  });
}

- (void)windowDidBecomeKey:(NSNotification*)notification {
  guarded("a window becoming key", [&] {
    if (_owner != nullptr)
      _owner->became_key();
  });
}

@end

namespace vantorel::mac {
namespace {

NSWindowStyleMask style_mask(const WindowSettings& s) {
  if (!s.decorations)
    return NSWindowStyleMaskBorderless | (s.resizable ? NSWindowStyleMaskResizable : 0);
  NSWindowStyleMask mask = NSWindowStyleMaskTitled;
  if (s.closable)
    mask |= NSWindowStyleMaskClosable;
  if (s.minimizable)
    mask |= NSWindowStyleMaskMiniaturizable;
  if (s.resizable)
    mask |= NSWindowStyleMaskResizable;
  if (s.title_bar_style != TitleBarStyle::Visible)
    mask |= NSWindowStyleMaskFullSizeContentView;
  return mask;
}

NSColor* ns_color(const Color& color) {
  return [NSColor colorWithSRGBRed:color.red / 255.0
                             green:color.green / 255.0
                              blue:color.blue / 255.0
                             alpha:color.alpha / 255.0];
}

}  // namespace

Window::Window(desktop::WindowId window_id, const desktop::WindowOptions& options, Events events)
    : id_(window_id), events_(std::move(events)) {
  const WindowSettings& s = options.settings;
  const double flip = primary_screen_height();
  // The core's position is the content's top left in points from the primary screen's top left;
  // AppKit places the content's bottom left from the screen's bottom left.
  const Position at = options.position.value_or(Position{0, 0});
  const NSRect content = NSMakeRect(at.x, flip - at.y - s.height, s.width, s.height);
  window_ = [[NSWindow alloc] initWithContentRect:content
                                        styleMask:style_mask(s)
                                          backing:NSBackingStoreBuffered
                                            defer:NO];
  // ARC owns the window; AppKit must not release it a second time when it closes.
  window_.releasedWhenClosed = NO;
  window_.title = ns_string(s.title);
  if (s.min_width || s.min_height)
    window_.contentMinSize = NSMakeSize(s.min_width.value_or(0), s.min_height.value_or(0));
  if (s.max_width || s.max_height) {
    const double unlimited = std::numeric_limits<float>::max();
    window_.contentMaxSize =
        NSMakeSize(s.max_width.value_or(unlimited), s.max_height.value_or(unlimited));
  }
  if (s.title_bar_style != TitleBarStyle::Visible) {
    window_.titlebarAppearsTransparent = YES;
    if (@available(macOS 11.0, *))
      window_.titlebarSeparatorStyle = NSTitlebarSeparatorStyleNone;
  }
  if (s.hidden_title)
    window_.titleVisibility = NSWindowTitleHidden;
  if (s.background_color)
    window_.backgroundColor = ns_color(*s.background_color);
  window_.hasShadow = s.shadow;
  if (!s.maximizable) {
    [[window_ standardWindowButton:NSWindowZoomButton] setEnabled:NO];
  }
  if (s.always_on_top)
    window_.level = NSFloatingWindowLevel;
  if (s.visible_on_all_workspaces)
    window_.collectionBehavior |= NSWindowCollectionBehaviorCanJoinAllSpaces;
  if (s.content_protected)
    window_.sharingType = NSWindowSharingNone;
  if (s.tabbing_identifier)
    window_.tabbingIdentifier = ns_string(*s.tabbing_identifier);
  if (s.theme) {
    window_.appearance = [NSAppearance
        appearanceNamed:*s.theme == Theme::Dark ? NSAppearanceNameDarkAqua : NSAppearanceNameAqua];
  }
  // A placement the core did not choose is AppKit's: the middle of the screen.
  if (!options.position)
    [window_ center];

  delegate_ = [[VantorelWindowDelegate alloc] init];
  delegate_.owner = this;
  window_.delegate = delegate_;
  show_pending_ = s.visible;
  focus_on_show_ = s.focus;
  if (s.maximized)
    [window_ zoom:nil];
  if (s.fullscreen)
    [window_ toggleFullScreen:nil];
}

Window::~Window() {
  delegate_.owner = nullptr;
  window_.delegate = nil;
  webview_.reset();
  if (!destroyed_)
    [window_ close];
}

void Window::set_webview(std::unique_ptr<Webview> webview) {
  webview_ = std::move(webview);
  NSView* container = [[NSView alloc] initWithFrame:[window_.contentView bounds]];
  container.autoresizingMask = NSViewWidthSizable | NSViewHeightSizable;
  webview_->view().frame = container.bounds;
  [container addSubview:webview_->view()];
  window_.contentView = container;
  [window_ makeFirstResponder:webview_->view()];
  show_if_pending();
}

void Window::show_if_pending() {
  if (!std::exchange(show_pending_, false) || destroyed_)
    return;
  if (focus_on_show_) {
    [window_ makeKeyAndOrderFront:nil];
  } else {
    [window_ orderFront:nil];
  }
}

bool Window::visible() const {
  return !destroyed_ && (show_pending_ || (window_.isVisible && !window_.isMiniaturized));
}

void Window::request_close() {
  // As the close button does: the delegate is asked, then the window closes.
  [window_ performClose:nil];
}

void Window::destroy() {
  if (destroyed_)
    return;
  [window_ close];
}

void Window::toggle_maximized() {
  [window_ zoom:nil];
}

bool Window::close_requested() {
  return !events_.on_close_requested || events_.on_close_requested();
}

void Window::closed() {
  if (std::exchange(destroyed_, true))
    return;
  if (events_.on_destroyed)
    events_.on_destroyed();
}

void Window::became_key() {
  if (events_.on_became_key)
    events_.on_became_key();
}

desktop::WindowState Window::state() const {
  desktop::WindowState st;
  NSScreen* screen = window_.screen != nil ? window_.screen : [NSScreen mainScreen];
  const double scale = screen != nil ? screen.backingScaleFactor : 1;
  const NSRect frame = window_.frame;
  const NSRect content = [window_ contentRectForFrameRect:frame];
  const desktop::PixelRect outer = to_pixels(frame, scale);
  const desktop::PixelRect inner = to_pixels(content, scale);
  const NSWindowStyleMask mask = window_.styleMask;
  st.title = std_string(window_.title);
  st.outer_position = outer.position;
  st.outer_size = outer.size;
  st.inner_position = inner.position;
  st.inner_size = inner.size;
  st.scale_factor = scale;
  st.visible = visible();
  st.focused = window_.isKeyWindow;
  st.maximized = window_.isZoomed;
  st.minimized = window_.isMiniaturized;
  st.fullscreen = (mask & NSWindowStyleMaskFullScreen) != 0;
  st.decorated = (mask & NSWindowStyleMaskTitled) != 0;
  st.resizable = (mask & NSWindowStyleMaskResizable) != 0;
  st.maximizable = [[window_ standardWindowButton:NSWindowZoomButton] isEnabled];
  st.minimizable = (mask & NSWindowStyleMaskMiniaturizable) != 0;
  st.closable = (mask & NSWindowStyleMaskClosable) != 0;
  st.always_on_top = window_.level >= NSFloatingWindowLevel;
  st.enabled = !window_.ignoresMouseEvents;
  NSAppearanceName match = [window_.effectiveAppearance
      bestMatchFromAppearancesWithNames:@[ NSAppearanceNameAqua, NSAppearanceNameDarkAqua ]];
  st.theme = [match isEqualToString:NSAppearanceNameDarkAqua] ? Theme::Dark : Theme::Light;
  return st;
}

std::optional<desktop::PixelRect> Window::webview_bounds() const {
  if (!webview_)
    return std::nullopt;
  NSView* view = webview_->view();
  const double scale = window_.backingScaleFactor;
  const NSRect frame = view.frame;
  const NSRect parent = view.superview.bounds;
  const double top = view.superview.isFlipped
                         ? frame.origin.y
                         : parent.size.height - (frame.origin.y + frame.size.height);
  return desktop::PixelRect{
      {std::llround(frame.origin.x * scale), std::llround(top * scale)},
      {std::llround(frame.size.width * scale), std::llround(frame.size.height * scale)}};
}

Result<void> Window::begin_move_drag() {
  NSEvent* event = [NSApp currentEvent];
  // Only a press of the pointer can move a window; a page asks while its mouse-down is handled.
  if (event == nil || event.type != NSEventTypeLeftMouseDown)
    return fail("there is no pointer press to move the window with");
  [window_ performWindowDragWithEvent:event];
  return {};
}

}  // namespace vantorel::mac
