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
#include "desktop/desktop.hpp"
#include "desktop/lifetime_contract.hpp"
#include "desktop/window_table.hpp"
#include "desktop_gtk/gobject_ptr.hpp"
#include "desktop_gtk/menu.hpp"
#include "desktop_gtk/web_context.hpp"
#include "desktop_gtk/window.hpp"

namespace vantorel::gtk {

class GtkDesktop final : public desktop::Desktop {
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
  static void on_activate(GApplication*, gpointer self) noexcept;
  static gboolean on_signal(gpointer self) noexcept;
  static void on_monitors_changed(GdkScreen*, gpointer self) noexcept;
  static void on_network_changed(GNetworkMonitor*, gboolean available, gpointer self) noexcept;

  Window* find(desktop::WindowId id) const { return windows_.find(id); }
  // The model a window's menu button shows: its own menu's, else the application menu's.
  GMenuModel* menu_model_for(desktop::WindowId id) const;
  // The window's web view; fails when either is gone.
  Result<Webview*> find_webview(desktop::WindowId id) const { return windows_.find_webview(id); }
  // The window the user works in: active, shown and not minimised; null when there is none.
  Window* key_window() const;
  void on_menu(const MenuActivation& activation);
  void window_destroyed(desktop::WindowId id);
  // Keeps the lifetime contract when the loop ends: no handler, hook or posted job of the core
  // is called after this.
  void let_go_of_the_core();
  const desktop::LoopHandlers& handlers() const { return contract_.handlers(); }

  std::string application_id_;
  desktop::LifetimeContract contract_;
  GObjectPtr<GtkApplication> app_;
  std::optional<std::string> webkit_version_;
  bool ready_posted_ = false;
  std::vector<guint> signal_sources_;
  gulong activate_handler_ = 0;
  bool network_was_available_ = true;

  // Declared before the windows, so their web views go first.
  WebContexts contexts_;
  desktop::WindowTable<Window> windows_{
      [this](std::function<void()> job) { post_to_main(std::move(job)); }};
  std::unique_ptr<MenuBar> menu_;
  // Menus that windows show in place of the application menu.
  std::map<desktop::WindowId, std::unique_ptr<MenuBar>> window_menus_;
  std::unique_ptr<PopupMenu> popup_;
};

}  // namespace vantorel::gtk
