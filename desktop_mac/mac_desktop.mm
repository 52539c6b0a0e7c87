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
    post_to_main([this] {
      if (handlers().on_ready)
        handlers().on_ready();
    });
  };
  delegate_.onReopen = [this](bool has_visible_windows) {
    if (handlers().on_reopen)
      handlers().on_reopen(has_visible_windows);
  };
  delegate_.onTerminate = [this] {
    if (handlers().on_terminate)
      handlers().on_terminate();
    let_go_of_the_core();
  };
  NSApp.delegate = delegate_;
}

MacDesktop::~MacDesktop() {
  contract_.let_go();
  NSApp.delegate = nil;
  popup_.reset();
  windows_.clear();
  window_menus_.clear();
  menu_.reset();
}

bool MacDesktop::on_main_thread() const {
  return [NSThread isMainThread];
}

void MacDesktop::post_to_main(std::function<void()> job) {
  post_job(contract_.gated(std::move(job)));
}

void MacDesktop::post_to_main_after(std::chrono::milliseconds delay, std::function<void()> job) {
  auto shared = std::make_shared<std::function<void()>>(contract_.gated(std::move(job)));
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

int MacDesktop::run_loop(desktop::LoopHandlers handlers) {
  if (!contract_.begin(std::move(handlers))) {
    let_go_of_the_core();
    return contract_.exit_code();
  }
  [NSApp run];
  contract_.end();
  let_go_of_the_core();
  return contract_.exit_code();
}

void MacDesktop::let_go_of_the_core() {
  contract_.let_go();
  for (const auto& [wid, window] : windows_.all()) {
    if (Webview* webview = window->webview())
      webview->detach_hooks();
  }
}

void MacDesktop::quit(int code) {
  if (!contract_.quit(code))
    return;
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

Result<desktop::WindowId> MacDesktop::create_window(const desktop::WindowOptions& options) {
  if (!on_main_thread())
    return fail("windows can only be created on the main thread");
  const desktop::WindowId wid = windows_.add([&](desktop::WindowId made) {
    Window::Events events;
    events.on_close_requested = [this, made] {
      return !handlers().on_close_requested || handlers().on_close_requested(made);
    };
    events.on_destroyed = [this, made] { window_destroyed(made); };
    events.on_became_key = [this, made] { show_menu_of(made); };
    return std::make_unique<Window>(made, options, std::move(events));
  });
  // Its web view, which comes next, shows it; one that gets none is shown all the same.
  post_to_main([this, wid] {
    if (Window* window = find(wid))
      window->show_if_pending();
  });
  return wid;
}

void MacDesktop::window_destroyed(desktop::WindowId wid) {
  if (handlers().on_destroyed)
    handlers().on_destroyed(wid);
  // Released later: this runs inside the window's own closing.
  windows_.release_later(wid, [this, wid] { window_menus_.erase(wid); });
}

void MacDesktop::request_close(desktop::WindowId wid) {
  if (Window* window = find(wid))
    window->request_close();
}

void MacDesktop::destroy_window(desktop::WindowId wid) {
  if (Window* window = find(wid))
    window->destroy();
}

bool MacDesktop::is_window_visible(desktop::WindowId wid) const {
  const Window* window = find(wid);
  return window != nullptr && window->visible();
}

std::optional<desktop::WindowState> MacDesktop::window_state(desktop::WindowId wid) const {
  const Window* window = find(wid);
  if (window == nullptr)
    return std::nullopt;
  return window->state();
}

std::vector<desktop::Monitor> MacDesktop::monitors() const {
  return screen_monitors();
}

std::optional<desktop::PixelPoint> MacDesktop::cursor_position() const {
  return pointer_position();
}

void MacDesktop::toggle_maximized(desktop::WindowId wid) {
  if (Window* window = find(wid))
    window->toggle_maximized();
}

Result<void> MacDesktop::start_move_drag(desktop::WindowId wid) {
  Window* window = find(wid);
  if (window == nullptr)
    return fail("the window does not exist");
  return window->begin_move_drag();
}

Result<void> MacDesktop::create_webview(desktop::WindowId wid, desktop::WebviewOptions options) {
  if (!on_main_thread())
    return fail("web views can only be created on the main thread");
  Window* window = find(wid);
  if (window == nullptr)
    return fail("the window of the web view does not exist");
  if (!webkit_version_)
    log::warn("WebKit webview runtime not found, attempting to create webview anyway.");
  auto webview = Webview::create(std::move(options), [window->ns_window().contentView bounds],
                                 [this, wid](const desktop::DragEvent& event) {
                                   if (handlers().on_drag)
                                     handlers().on_drag(wid, event);
                                 });
  if (!webview)
    return webview.error();
  window->set_webview(std::move(webview).value());
  if (@available(macOS 14.0, *)) {
    [NSApp activate];
  } else {
    [NSApp activateIgnoringOtherApps:YES];
  }
  return {};
}

void MacDesktop::evaluate_script(desktop::WindowId wid, const std::string& script) {
  if (!on_main_thread()) {
    post_to_main([this, wid, script] { evaluate_script(wid, script); });
    return;
  }
  if (auto webview = find_webview(wid))
    (*webview)->evaluate_script(script);
}

void MacDesktop::evaluate_in_document(desktop::WindowId wid, desktop::DocumentId document,
                                      const std::string& script) {
  if (auto webview = find_webview(wid))
    (*webview)->evaluate_in_document(document, script);
}

Result<void> MacDesktop::reload(desktop::WindowId wid) {
  return VANTOREL_TRY(find_webview(wid))->reload();
}

std::optional<desktop::PixelRect> MacDesktop::webview_bounds(desktop::WindowId wid) const {
  const Window* window = find(wid);
  return window != nullptr ? window->webview_bounds() : std::nullopt;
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

Result<void> MacDesktop::set_zoom(desktop::WindowId wid, double zoom) {
  return VANTOREL_TRY(find_webview(wid))->set_zoom(zoom);
}

std::string MacDesktop::app_display_name() const {
  // The running application's localised name (the bundle's display name), without the white
  // space a name may carry at its ends.
  NSString* name = [[NSRunningApplication currentApplication] localizedName];
  name = [name stringByTrimmingCharactersInSet:[NSCharacterSet whitespaceAndNewlineCharacterSet]];
  return name.length > 0 ? std_string(name) : std::string("Vantorel");
}

void MacDesktop::report_menu_item(const std::string& item_id) {
  // Posted, not called here: what the core does with it may replace this very menu.
  post_to_main([this, item_id] {
    if (handlers().on_menu_item)
      handlers().on_menu_item(item_id);
  });
}

void MacDesktop::install(MenuBar* bar) {
  NSApp.mainMenu = bar != nullptr ? bar->ns_menu() : nil;
  if (bar == nullptr)
    return;
  if (NSMenu* windows = bar->submenu(kWindowSubmenuId))
    NSApp.windowsMenu = windows;
  if (NSMenu* help = bar->submenu(kHelpSubmenuId))
    NSApp.helpMenu = help;
}

void MacDesktop::show_menu_of(desktop::WindowId wid) {
  const auto own = window_menus_.find(wid);
  install(own != window_menus_.end() ? own->second.get() : menu_.get());
}

Result<void> MacDesktop::set_app_menu(const Menu* menu) {
  if (!on_main_thread())
    return fail("the application menu can only be set on the main thread");
  std::unique_ptr<MenuBar> next;
  if (menu != nullptr) {
    next = std::make_unique<MenuBar>(*menu, app_display_name(),
                                     [this](const std::string& wid) { report_menu_item(wid); });
  }
  install(next.get());
  // The old menu goes only after AppKit shows the new one.
  std::swap(menu_, next);
  return {};
}

Result<void> MacDesktop::set_window_menu(desktop::WindowId wid, const Menu* menu) {
  if (!on_main_thread())
    return fail("a window's menu can only be set on the main thread");
  Window* window = find(wid);
  if (window == nullptr)
    return fail("failed to find window");
  std::unique_ptr<MenuBar> previous;
  if (const auto own = window_menus_.find(wid); own != window_menus_.end()) {
    previous = std::move(own->second);
    window_menus_.erase(own);
  }
  if (menu != nullptr) {
    window_menus_[wid] = std::make_unique<MenuBar>(
        *menu, app_display_name(), [this](const std::string& item) { report_menu_item(item); });
  }
  if (window->ns_window().isKeyWindow)
    show_menu_of(wid);
  return {};
}

Result<void> MacDesktop::popup_menu(desktop::WindowId wid, const Menu& menu,
                                    std::optional<Position> at) {
  if (!on_main_thread())
    return fail("a menu can only pop up on the main thread");
  NSView* view = VANTOREL_TRY(find_webview(wid))->view();
  if (view.window == nil || !view.window.isVisible)
    return fail("the window is not on show");
  NSPoint point;
  if (at) {
    point = NSMakePoint(at->x, view.isFlipped ? at->y : view.bounds.size.height - at->y);
  } else {
    point = [view convertPoint:[view.window mouseLocationOutsideOfEventStream] fromView:nil];
  }
  popup_ = std::make_unique<MenuBar>(menu, app_display_name(),
                                     [this](const std::string& item) { report_menu_item(item); });
  // The pop-up runs a loop of its own until an item is chosen or it is dismissed.
  [popup_->ns_menu() popUpMenuPositioningItem:nil atLocation:point inView:view];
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
