// The desktop on GTK 3 + WebKitGTK: a GtkApplication (single instance per session, so a second
// launch reopens the first), its main loop, windows and web views, the application menu, the
// About dialog and the termination signals.
#pragma once

#include <gtk/gtk.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "config/settings.hpp"
#include "desktop/desktop_core.hpp"
#include "desktop_gtk/gobject_ptr.hpp"
#include "desktop_gtk/menu.hpp"
#include "desktop_gtk/web_context.hpp"
#include "desktop_gtk/window.hpp"

namespace vantorel::gtk {

class GtkDesktop final : public desktop::DesktopCore {
 public:
  enum class Instance { Primary, Secondary };

  // Call after gtk_init_check succeeded, on the thread that will run the loop.
  explicit GtkDesktop(std::string application_id = std::string(vantorel::application_id()));
  ~GtkDesktop() override;
  GtkDesktop(const GtkDesktop&) = delete;
  GtkDesktop& operator=(const GtkDesktop&) = delete;

  // Registers the application with the session. When an instance already runs, it is
  // activated (its reopen) and this process is the secondary one, which should end with 0; the
  // activation has left the process by then. Without a session bus every process is a lone
  // primary. A bus that refuses the registration is an error: running on regardless would let
  // two instances share one web data store.
  // `reopen_running` false: a secondary instance leaves the running one alone.
  Result<Instance> register_instance(bool reopen_running = true);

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
  std::unique_ptr<desktop::ToolkitWindow> make_window(desktop::WindowId id,
                                                      const desktop::WindowOptions& options,
                                                      desktop::WindowEvents events) override;
  std::optional<std::string> engine_version() const override { return webkit_version_; }
  Result<void> make_webview(desktop::WindowId id, desktop::ToolkitWindow& window,
                            desktop::WebviewOptions options,
                            std::function<void(const desktop::DragEvent&)> on_drag) override;
  std::unique_ptr<desktop::ToolkitMenu> make_menu(const Menu& menu) override;
  void show_app_menu() override;
  void show_window_menu(desktop::WindowId id, desktop::ToolkitWindow& window) override;
  Result<void> show_popup(desktop::ToolkitWindow& window, const Menu& menu,
                          std::optional<Position> at,
                          std::unique_ptr<desktop::ToolkitMenu>& shown) override;

  static void on_activate(GApplication*, gpointer self) noexcept;
  static gboolean on_signal(gpointer self) noexcept;
  static void on_monitors_changed(GdkScreen*, gpointer self) noexcept;
  static void on_network_changed(GNetworkMonitor*, gboolean available, gpointer self) noexcept;

  // This desktop's own windows: the core holds only those it made.
  Window* find(desktop::WindowId id) const {
    return static_cast<Window*>(desktop::DesktopCore::find(id));
  }
  void each_window(const std::function<void(Window&)>& visit) const;
  // The window's web view; fails when either is gone.
  Result<Webview*> find_webview(desktop::WindowId id) const { return find_webview_as<Webview>(id); }
  // The model of a menu this desktop made; null for none.
  static GMenuModel* model_of(const desktop::ToolkitMenu* menu);
  // The model a window's menu button shows: its own menu's, else the application menu's.
  GMenuModel* menu_model_for(desktop::WindowId id) const;
  // The window the user works in: active, shown and not minimised; null when there is none.
  Window* key_window() const;
  void on_menu(const MenuActivation& activation);

  std::string application_id_;
  GObjectPtr<GtkApplication> app_;
  std::optional<std::string> webkit_version_;
  bool ready_posted_ = false;
  std::vector<guint> signal_sources_;
  gulong activate_handler_ = 0;
  bool network_was_available_ = true;
  // The web views go before it: the core's books are released first in the destructor.
  WebContexts contexts_;
};

}  // namespace vantorel::gtk
