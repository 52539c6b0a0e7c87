// The desktop on AppKit + WebKit: the NSApplication, its run loop, windows and web views, the
// application menu, the About panel, the launcher and the Finder.
#pragma once

#import <AppKit/AppKit.h>

#include <memory>
#include <optional>
#include <string>

#include "desktop/desktop_core.hpp"
#include "desktop_mac/application_delegate.h"
#include "desktop_mac/menu.h"
#include "desktop_mac/window.h"

namespace vantorel::mac {

class MacDesktop final : public desktop::DesktopCore {
 public:
  // Call on the process's main thread, which runs the loop.
  MacDesktop();
  ~MacDesktop() override;
  MacDesktop(const MacDesktop&) = delete;
  MacDesktop& operator=(const MacDesktop&) = delete;

  std::optional<desktop::MonitorInfo> opening_monitor() const override;
  std::vector<desktop::Monitor> monitors() const override;
  std::optional<desktop::PixelPoint> cursor_position() const override;

  Result<void> toggle_inspector(desktop::WindowId window) override;
  Result<void> print(desktop::WindowId window) override;

  std::string app_display_name() const override;
  void show_about(const desktop::AboutInfo& info) override;

  Result<RgbaImage> decode_image(std::string_view encoded) const override;

  Result<void> open_with_default(const std::string& target) override;
  Result<void> open_with_application(const std::string& target,
                                     const std::string& application) override;
  Result<void> reveal(const std::vector<std::string>& file_urls) override;

 private:
  void queue_job(std::function<void()> job) override;
  void queue_job_after(std::chrono::milliseconds delay, std::function<void()> job) override;
  void run_toolkit_loop() override;
  void stop_toolkit_loop() override;
  std::unique_ptr<desktop::ToolkitWindow> make_window(desktop::WindowId wid,
                                                      const desktop::WindowOptions& options,
                                                      desktop::WindowEvents events) override;
  std::optional<std::string> engine_version() const override { return webkit_version_; }
  Result<void> make_webview(desktop::WindowId wid, desktop::ToolkitWindow& window,
                            desktop::WebviewOptions options,
                            std::function<void(const desktop::DragEvent&)> on_drag) override;
  std::unique_ptr<desktop::ToolkitMenu> make_menu(const Menu& menu) override;
  void show_app_menu() override;
  void show_window_menu(desktop::WindowId wid, desktop::ToolkitWindow& window) override;
  Result<void> show_popup(desktop::ToolkitWindow& window, const Menu& menu,
                          std::optional<Position> at,
                          std::unique_ptr<desktop::ToolkitMenu>& shown) override;

  // This desktop's own windows: the core holds only those it made.
  Window* find(desktop::WindowId wid) const {
    return static_cast<Window*>(desktop::DesktopCore::find(wid));
  }
  // The window's web view; fails when either is gone.
  Result<Webview*> find_webview(desktop::WindowId wid) const {
    return find_webview_as<Webview>(wid);
  }
  // The menu bar shows the menu, with its Window and Help submenus; none for no menu.
  static void install(const desktop::ToolkitMenu* menu);

  VantorelApplicationDelegate* delegate_ = nil;
  std::optional<std::string> webkit_version_;
};

}  // namespace vantorel::mac
