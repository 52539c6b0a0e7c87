// The desktop on AppKit + WebKit: the NSApplication, its run loop, windows and web views, the
// application menu, the About panel, the launcher and the Finder.
#pragma once

#import <AppKit/AppKit.h>

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "desktop/desktop.hpp"
#include "desktop/lifetime_contract.hpp"
#include "desktop/window_table.hpp"
#include "desktop_mac/application_delegate.h"
#include "desktop_mac/menu.h"
#include "desktop_mac/window.h"

namespace vantorel::mac {

class MacDesktop final : public desktop::Desktop {
 public:
  // Call on the process's main thread, which runs the loop.
  MacDesktop();
  ~MacDesktop() override;
  MacDesktop(const MacDesktop&) = delete;
  MacDesktop& operator=(const MacDesktop&) = delete;

  bool on_main_thread() const override;
  void post_to_main(std::function<void()> job) override;
  void post_to_main_after(std::chrono::milliseconds delay, std::function<void()> job) override;
  int run_loop(desktop::LoopHandlers handlers) override;
  void quit(int code) override;

  std::optional<desktop::MonitorInfo> opening_monitor() const override;
  Result<desktop::WindowId> create_window(const desktop::WindowOptions& options) override;
  void request_close(desktop::WindowId window) override;
  void destroy_window(desktop::WindowId window) override;
  bool is_window_visible(desktop::WindowId window) const override;
  std::optional<desktop::WindowState> window_state(desktop::WindowId window) const override;
  std::vector<desktop::Monitor> monitors() const override;
  std::optional<desktop::PixelPoint> cursor_position() const override;
  void toggle_maximized(desktop::WindowId window) override;
  Result<void> start_move_drag(desktop::WindowId window) override;

  Result<void> create_webview(desktop::WindowId window, desktop::WebviewOptions options) override;
  void evaluate_script(desktop::WindowId window, const std::string& script) override;
  void evaluate_in_document(desktop::WindowId window, desktop::DocumentId document,
                            const std::string& script) override;
  Result<void> reload(desktop::WindowId window) override;
  std::optional<desktop::PixelRect> webview_bounds(desktop::WindowId window) const override;
  Result<void> toggle_inspector(desktop::WindowId window) override;
  Result<void> print(desktop::WindowId window) override;
  Result<void> set_zoom(desktop::WindowId window, double zoom) override;

  std::string app_display_name() const override;
  Result<void> set_app_menu(const Menu* menu) override;
  Result<void> set_window_menu(desktop::WindowId window, const Menu* menu) override;
  Result<void> popup_menu(desktop::WindowId window, const Menu& menu,
                          std::optional<Position> at) override;
  void show_about(const desktop::AboutInfo& info) override;

  Result<RgbaImage> decode_image(std::string_view encoded) const override;

  Result<void> open_with_default(const std::string& target) override;
  Result<void> open_with_application(const std::string& target,
                                     const std::string& application) override;
  Result<void> reveal(const std::vector<std::string>& file_urls) override;

 private:
  Window* find(desktop::WindowId wid) const { return windows_.find(wid); }
  Result<Webview*> find_webview(desktop::WindowId wid) const { return windows_.find_webview(wid); }
  // The menu bar shows the key window's own menu, else the application menu.
  void show_menu_of(desktop::WindowId wid);
  void install(MenuBar* bar);
  void window_destroyed(desktop::WindowId wid);
  void report_menu_item(const std::string& item_id);
  // Keeps the lifetime contract: no handler, hook or posted job of the core is called after this.
  void let_go_of_the_core();
  const desktop::LoopHandlers& handlers() const { return contract_.handlers(); }

  desktop::LifetimeContract contract_;
  VantorelApplicationDelegate* delegate_ = nil;
  std::optional<std::string> webkit_version_;

  desktop::WindowTable<Window> windows_{
      [this](std::function<void()> job) { post_to_main(std::move(job)); }};
  std::unique_ptr<MenuBar> menu_;
  std::map<desktop::WindowId, std::unique_ptr<MenuBar>> window_menus_;
  std::unique_ptr<MenuBar> popup_;
};

}  // namespace vantorel::mac
