// One NSWindow built from the core's WindowOptions: title, inner size with its limits, position,
// background, abilities and initial state, and the title bar. With the "overlay" style the title
// bar is transparent, its title hidden and the content view full size, so the page is drawn from
// the very top of the window with the window buttons floating over its top left corner.
#pragma once

#import <AppKit/AppKit.h>

#include <functional>
#include <memory>
#include <optional>

#include "desktop/desktop.hpp"
#include "desktop/toolkit_window.hpp"
#include "desktop_mac/webview.h"

@class VantorelWindowDelegate;

namespace vantorel::mac {

class Window final : public desktop::ToolkitWindow {
 public:
  struct Events {
    // The user asked to close the window; true lets it close.
    std::function<bool()> on_close_requested;
    std::function<void()> on_destroyed;
    std::function<void()> on_became_key;
  };

  Window(desktop::WindowId window_id, const desktop::WindowOptions& options, Events events);
  ~Window() override;
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  desktop::WindowId window_id() const { return id_; }
  NSWindow* ns_window() const { return window_; }
  Webview* webview() const override { return webview_.get(); }
  bool destroyed() const override { return destroyed_; }

  // Makes the web view the window's content and its first responder, so keys go to the page,
  // then shows a window that is to be visible.
  void set_webview(std::unique_ptr<Webview> webview);
  void show_if_pending() override;

  // On screen and not minimised.
  bool visible() const override;
  void request_close() override;
  void destroy() override;
  void toggle_maximized() override;
  desktop::WindowState state() const override;
  std::optional<desktop::PixelRect> webview_bounds() const override;
  Result<void> begin_move_drag() override;

  // From the window delegate.
  bool close_requested();
  void closed();
  void became_key();

 private:
  desktop::WindowId id_;
  Events events_;
  NSWindow* window_ = nil;
  VantorelWindowDelegate* delegate_ = nil;
  std::unique_ptr<Webview> webview_;
  bool destroyed_ = false;
  bool show_pending_ = false;
  bool focus_on_show_ = true;
};

}  // namespace vantorel::mac
