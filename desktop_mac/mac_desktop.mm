#import "desktop_mac/mac_desktop.h"

#include <algorithm>

#include "base/exit_status.hpp"
#include "base/log.hpp"
#include "desktop/process_spawner.hpp"
#include "desktop_mac/about.h"
#include "desktop_mac/images.h"
#include "desktop_mac/launcher.h"
#include "desktop_mac/main_thread.h"
#include "desktop_mac/monitors.h"
#include "desktop_mac/strings.h"

namespace vantorel::mac {

MacDesktop::MacDesktop() : webkit_version_(webkit_runtime_version()) {
  [NSApplication sharedApplication];
  delegate_ = [[VantorelApplicationDelegate alloc] init];
  delegate_.onLaunched = [this] {
    // Ready comes with the loop's first iteration after launching has finished.
    post_to_main([this] { handlers().on_ready(); });
  };
  delegate_.onReopen = [this](bool has_visible_windows) {
    handlers().on_reopen(has_visible_windows);
  };
  delegate_.onTerminate = [this] {
    handlers().on_terminate();
    let_go_of_the_core();
  };
  NSApp.delegate = delegate_;
}

MacDesktop::~MacDesktop() {
  // The windows and menus go while AppKit still has its delegate's application.
  release_all();
  NSApp.delegate = nil;
}

void MacDesktop::queue_job(std::function<void()> job) {
  post_job(std::move(job));
}

void MacDesktop::queue_job_after(std::chrono::milliseconds delay, std::function<void()> job) {
  auto shared = std::make_shared<std::function<void()>>(std::move(job));
  const NSTimeInterval seconds = std::max<long long>(0, delay.count()) / 1000.0;
  // The timer is made on the main thread, so it runs in the main run loop.
  post_job([shared, seconds] {
    NSTimer* timer = [NSTimer timerWithTimeInterval:seconds
                                            repeats:NO
                                              block:^(NSTimer*) {
                                                guarded("a timed job", [&] { (*shared)(); });
                                              }];
    [[NSRunLoop mainRunLoop] addTimer:timer forMode:NSRunLoopCommonModes];
  });
}

void MacDesktop::run_toolkit_loop() {
  [NSApp run];
}

void MacDesktop::stop_toolkit_loop() {
  [NSApp stop:nil];
  // -stop: takes effect after the next event; this one wakes the loop when none is pending.
  NSEvent* wake = [NSEvent otherEventWithType:NSEventTypeApplicationDefined
                                     location:NSZeroPoint
                                modifierFlags:0
                                    timestamp:0
                                 windowNumber:0
                                      context:nil
                                      subtype:0
                                        data1:0
                                        data2:0];
  [NSApp postEvent:wake atStart:YES];
}

std::optional<desktop::MonitorInfo> MacDesktop::opening_monitor() const {
  return opening_screen();
}

std::unique_ptr<desktop::ToolkitWindow> MacDesktop::make_window(
    desktop::WindowId wid, const desktop::WindowOptions& options, desktop::WindowEvents events) {
  Window::Events window_events;
  window_events.on_close_requested = std::move(events.on_close_requested);
  window_events.on_destroyed = std::move(events.on_destroyed);
  // The menu bar shows the key window's own menu, else the application menu.
  window_events.on_became_key = [this, wid] { install(menu_for(wid)); };
  return std::make_unique<Window>(wid, options, std::move(window_events));
}

std::vector<desktop::Monitor> MacDesktop::monitors() const {
  return screen_monitors();
}

std::optional<desktop::PixelPoint> MacDesktop::cursor_position() const {
  return pointer_position();
}

Result<void> MacDesktop::make_webview(desktop::WindowId, desktop::ToolkitWindow& window,
                                      desktop::WebviewOptions options,
                                      std::function<void(const desktop::DragEvent&)> on_drag) {
  auto& own = static_cast<Window&>(window);
  auto webview =
      Webview::create(std::move(options), [own.ns_window().contentView bounds], std::move(on_drag));
  if (!webview)
    return webview.error();
  own.set_webview(std::move(webview).value());
  if (@available(macOS 14.0, *)) {
    [NSApp activate];
  } else {
    [NSApp activateIgnoringOtherApps:YES];
  }
  return {};
}

Result<void> MacDesktop::toggle_inspector(desktop::WindowId wid) {
  VANTOREL_TRY(find_webview(wid));
  // WebKit offers no public call that opens or closes its inspector.
  return fail("the inspector cannot be opened from the shell on this desktop");
}

Result<void> MacDesktop::print(desktop::WindowId wid) {
  VANTOREL_TRY(find_webview(wid));
  // The print panel runs as a sheet; the command has its answer before it opens.
  post_to_main([this, wid] {
    if (auto webview = find_webview(wid)) {
      if (auto printed = (*webview)->print(); !printed)
        log::warn("printing failed: " + printed.error().message);
    }
  });
  return {};
}

std::string MacDesktop::app_display_name() const {
  // The running application's localised name (the bundle's display name), without the white
  // space a name may carry at its ends.
  NSString* name = [[NSRunningApplication currentApplication] localizedName];
  name = [name stringByTrimmingCharactersInSet:[NSCharacterSet whitespaceAndNewlineCharacterSet]];
  return name.length > 0 ? std_string(name) : std::string("Vantorel");
}

std::unique_ptr<desktop::ToolkitMenu> MacDesktop::make_menu(const Menu& menu) {
  return std::make_unique<MenuBar>(menu, app_display_name(),
                                   [this](const std::string& item) { report_menu_item(item); });
}

void MacDesktop::install(const desktop::ToolkitMenu* menu) {
  const auto* bar = static_cast<const MenuBar*>(menu);
  NSApp.mainMenu = bar != nullptr ? bar->ns_menu() : nil;
  if (bar == nullptr)
    return;
  if (NSMenu* windows = bar->submenu(kWindowSubmenuId))
    NSApp.windowsMenu = windows;
  if (NSMenu* help = bar->submenu(kHelpSubmenuId))
    NSApp.helpMenu = help;
}

void MacDesktop::show_app_menu() {
  install(app_menu());
}

void MacDesktop::show_window_menu(desktop::WindowId wid, desktop::ToolkitWindow& window) {
  if (static_cast<Window&>(window).ns_window().isKeyWindow)
    install(menu_for(wid));
}

Result<void> MacDesktop::show_popup(desktop::ToolkitWindow& window, const Menu& menu,
                                    std::optional<Position> at,
                                    std::unique_ptr<desktop::ToolkitMenu>& shown) {
  NSView* view = static_cast<Window&>(window).webview()->view();
  if (view.window == nil || !view.window.isVisible)
    return fail("the window is not on show");
  NSPoint point;
  if (at) {
    point = NSMakePoint(at->x, view.isFlipped ? at->y : view.bounds.size.height - at->y);
  } else {
    point = [view convertPoint:[view.window mouseLocationOutsideOfEventStream] fromView:nil];
  }
  auto bar = std::make_unique<MenuBar>(menu, app_display_name(),
                                       [this](const std::string& item) { report_menu_item(item); });
  NSMenu* popup = bar->ns_menu();
  shown = std::move(bar);
  // The pop-up runs a loop of its own until an item is chosen or it is dismissed.
  [popup popUpMenuPositioningItem:nil atLocation:point inView:view];
  return {};
}

void MacDesktop::show_about(const desktop::AboutInfo& info) {
  show_about_panel(info);
}

Result<RgbaImage> MacDesktop::decode_image(std::string_view encoded) const {
  return mac::decode_image(encoded);
}

Result<void> MacDesktop::open_with_default(const std::string& target) {
  return desktop::start_detached(default_launcher_command(target));
}

Result<void> MacDesktop::open_with_application(const std::string& target,
                                               const std::string& application) {
  return desktop::run_launcher(application_launcher_command(target, application));
}

Result<void> MacDesktop::reveal(const std::vector<std::string>& file_urls) {
  return reveal_in_finder(file_urls);
}

}  // namespace vantorel::mac
