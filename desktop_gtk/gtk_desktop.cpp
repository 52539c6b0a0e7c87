#include "desktop_gtk/gtk_desktop.hpp"

#include <gio/gdesktopappinfo.h>
#include <glib-unix.h>

#include <algorithm>
#include <csignal>

#include "base/exit_status.hpp"
#include "base/guarded.hpp"
#include "base/log.hpp"
#include "desktop/process_spawner.hpp"
#include "desktop_gtk/about.hpp"
#include "desktop_gtk/images.hpp"
#include "desktop_gtk/launcher.hpp"
#include "desktop_gtk/main_thread.hpp"
#include "desktop_gtk/monitors.hpp"
#include "desktop_gtk/user_data.hpp"
#include "desktop_gtk/webview.hpp"

namespace vantorel::gtk {
namespace {

using Job = std::function<void()>;

gboolean run_job(gpointer data) noexcept {
  guarded("a job on the main thread", [&] { (*static_cast<Job*>(data))(); });
  return G_SOURCE_REMOVE;
}

void delete_job(gpointer data) noexcept {
  free_user_data<Job>(data);
}

const char* editing_command(PredefinedKind kind) {
  switch (kind) {
    case PredefinedKind::Copy:
      return WEBKIT_EDITING_COMMAND_COPY;
    case PredefinedKind::Cut:
      return WEBKIT_EDITING_COMMAND_CUT;
    case PredefinedKind::Paste:
      return WEBKIT_EDITING_COMMAND_PASTE;
    case PredefinedKind::SelectAll:
      return WEBKIT_EDITING_COMMAND_SELECT_ALL;
    case PredefinedKind::Undo:
      return WEBKIT_EDITING_COMMAND_UNDO;
    case PredefinedKind::Redo:
      return WEBKIT_EDITING_COMMAND_REDO;
    default:
      return nullptr;
  }
}

// The installed desktop entry named `file_name`, looked up in the data directories in the order
// the desktop reads them. GIO's lookup by id would first index every installed entry and the
// MIME cache, which costs start-up time for the one file wanted here.
GObjectPtr<GDesktopAppInfo> installed_desktop_entry(const std::string& file_name) {
  std::vector<const char*> directories{g_get_user_data_dir()};
  for (const char* const* dir = g_get_system_data_dirs(); *dir != nullptr; ++dir)
    directories.push_back(*dir);
  for (const char* dir : directories) {
    GCharPtr path(g_build_filename(dir, "applications", file_name.c_str(), nullptr));
    if (GDesktopAppInfo* info = g_desktop_app_info_new_from_filename(path.get()))
      return GObjectPtr<GDesktopAppInfo>::adopt(info);
  }
  return {};
}

}  // namespace

GtkDesktop::GtkDesktop(std::string application_id)
    : application_id_(std::move(application_id)),
      app_(GObjectPtr<GtkApplication>::adopt(
          gtk_application_new(application_id_.c_str(), G_APPLICATION_DEFAULT_FLAGS))),
      webkit_version_(webkit_runtime_version()) {
  // The name the desktop shows for the application: the installed desktop entry's, if any.
  // GLib would otherwise fall back to the program's file name.
  if (auto entry = installed_desktop_entry(application_id_ + ".desktop")) {
    g_set_application_name(g_app_info_get_display_name(G_APP_INFO(entry.get())));
  } else {
    g_set_application_name("Vantorel");
  }
  activate_handler_ = g_signal_connect(app_.get(), "activate", G_CALLBACK(on_activate), this);
}

GtkDesktop::~GtkDesktop() {
  contract_.let_go();
  for (guint source : signal_sources_)
    g_source_remove(source);
  popup_.reset();
  windows_.clear();
  window_menus_.clear();
  menu_.reset();
  disconnect_handler(app_.get(), activate_handler_);
}

Result<GtkDesktop::Instance> GtkDesktop::register_instance(bool reopen_running) {
  GApplication* app = G_APPLICATION(app_.get());
  GError* raw = nullptr;
  if (!g_application_register(app, nullptr, &raw)) {
    GErrorPtr error(raw);
    return fail(std::string("cannot register on the session bus: ") +
                (error ? error->message : "no reason given"));
  }
  if (!g_application_get_is_remote(app))
    return Instance::Primary;
  if (!reopen_running)
    return Instance::Secondary;
  // The activation is a message that expects no reply; it is only queued here. Flushed, it has
  // reached the bus before this process ends.
  g_application_activate(app);
  if (GDBusConnection* bus = g_application_get_dbus_connection(app)) {
    GError* flush_raw = nullptr;
    if (!g_dbus_connection_flush_sync(bus, nullptr, &flush_raw)) {
      GErrorPtr error(flush_raw);
      return fail(std::string("cannot reach the running Vantorel: ") +
                  (error ? error->message : "no reason given"));
    }
  }
  return Instance::Secondary;
}

bool GtkDesktop::on_main_thread() const {
  return contract_.on_main_thread();
}

void GtkDesktop::post_to_main(std::function<void()> job) {
  g_idle_add_full(G_PRIORITY_DEFAULT, run_job, new_user_data<Job>(contract_.gated(std::move(job))),
                  delete_job);
}

void GtkDesktop::post_to_main_after(std::chrono::milliseconds delay, std::function<void()> job) {
  g_timeout_add_full(G_PRIORITY_DEFAULT, static_cast<guint>(std::max<long long>(0, delay.count())),
                     run_job, new_user_data<Job>(contract_.gated(std::move(job))), delete_job);
}

int GtkDesktop::run_loop(desktop::LoopHandlers handlers) {
  if (!contract_.begin(std::move(handlers))) {
    let_go_of_the_core();
    return contract_.exit_code();
  }
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
    signal_sources_.push_back(g_unix_signal_add(signal, on_signal, this));
  }
  GNetworkMonitor* network = g_network_monitor_get_default();  // owned by GIO
  network_was_available_ = g_network_monitor_get_network_available(network);
  const gulong network_handler =
      g_signal_connect(network, "network-changed", G_CALLBACK(on_network_changed), this);
  GdkScreen* screen = gdk_screen_get_default();  // owned by GDK
  const gulong monitors_handler =
      screen != nullptr
          ? g_signal_connect(screen, "monitors-changed", G_CALLBACK(on_monitors_changed), this)
          : 0;
  // The core decides when the application ends, not the count of GTK windows.
  g_application_hold(G_APPLICATION(app_.get()));
  g_application_run(G_APPLICATION(app_.get()), 0, nullptr);
  contract_.end();
  g_application_release(G_APPLICATION(app_.get()));
  disconnect_handler(network, network_handler);
  if (screen != nullptr)
    disconnect_handler(screen, monitors_handler);
  for (guint source : signal_sources_)
    g_source_remove(source);
  signal_sources_.clear();
  let_go_of_the_core();
  return contract_.exit_code();
}

void GtkDesktop::on_monitors_changed(GdkScreen*, gpointer data) noexcept {
  auto* self = static_cast<GtkDesktop*>(data);
  const std::vector<desktop::Monitor> monitors = screen_monitors();
  for (const auto& [id, window] : self->windows_.all())
    window->keep_on_screen(monitors);
}

void GtkDesktop::on_network_changed(GNetworkMonitor*, gboolean available, gpointer data) noexcept {
  auto* self = static_cast<GtkDesktop*>(data);
  // Reported once per return of the network, not for every change of route while it is up.
  const bool came_back = available && !self->network_was_available_;
  self->network_was_available_ = available;
  if (came_back && self->handlers().on_network_available)
    guarded("reporting the network's return", [&] { self->handlers().on_network_available(); });
}

void GtkDesktop::let_go_of_the_core() {
  contract_.let_go();
  for (const auto& [id, window] : windows_.all()) {
    if (Webview* webview = window->webview())
      webview->detach_hooks();
  }
}

void GtkDesktop::quit(int code) {
  if (!contract_.quit(code))
    return;
  g_application_quit(G_APPLICATION(app_.get()));
  // Some of GTK's own dialogs (those the file chooser raises, for one) run a nested loop; the
  // application's loop only gets to end once that loop does, which destroying them brings
  // about. Without this, a termination signal would wait for the user to answer them. The web
  // views' file choosers go first, through the choosers that own their dialogs.
  for (const auto& [id, window] : windows_.all()) {
    if (Webview* webview = window->webview())
      webview->close_file_choosers();
  }
  GList* toplevels = gtk_window_list_toplevels();
  for (GList* w = toplevels; w != nullptr; w = w->next) {
    if (GTK_IS_DIALOG(w->data))
      gtk_widget_destroy(GTK_WIDGET(w->data));
  }
  g_list_free(toplevels);
}

void GtkDesktop::on_activate(GApplication*, gpointer data) noexcept {
  auto* self = static_cast<GtkDesktop*>(data);
  guarded("an activation", [&] {
    if (!self->ready_posted_) {
      // The first activation is this process's own start: ready comes with the first loop
      // iteration.
      self->ready_posted_ = true;
      self->post_to_main([self] {
        if (self->handlers().on_ready)
          self->handlers().on_ready();
      });
      return;
    }
    // A later one is a second launch: reopen. Only visible windows come to the front; a
    // minimised window stays minimised.
    bool has_visible = false;
    for (const auto& [id, window] : self->windows_.all())
      has_visible |= window->visible();
    if (self->handlers().on_reopen)
      self->handlers().on_reopen(has_visible);
    if (has_visible) {
      for (const auto& [id, window] : self->windows_.all()) {
        if (window->visible())
          window->present();
      }
    }
  });
}

gboolean GtkDesktop::on_signal(gpointer data) noexcept {
  auto* self = static_cast<GtkDesktop*>(data);
  if (!guarded("terminating", [&] {
        if (self->handlers().on_terminate) {
          self->handlers().on_terminate();
        } else {
          self->quit(kExitNormal);
        }
      })) {
    self->quit(kExitNormal);
  }
  return G_SOURCE_CONTINUE;
}

std::optional<desktop::MonitorInfo> GtkDesktop::opening_monitor() const {
  return gtk::opening_monitor();
}

Window* GtkDesktop::key_window() const {
  GtkWindow* active = gtk_application_get_active_window(app_.get());
  for (const auto& [id, window] : windows_.all()) {
    if (window->gtk_window() == active && window->visible())
      return window.get();
  }
  return nullptr;
}

Result<desktop::WindowId> GtkDesktop::create_window(const desktop::WindowOptions& options) {
  if (!on_main_thread())
    return fail("windows can only be created on the main thread");
  const desktop::WindowId id = windows_.add([&](desktop::WindowId made) {
    Window::Events events;
    events.on_close_requested = [this, made] {
      return !handlers().on_close_requested || handlers().on_close_requested(made);
    };
    events.on_destroyed = [this, made] { window_destroyed(made); };
    return std::make_unique<Window>(made, options, app_.get(), menu_model_for(made),
                                    std::move(events));
  });
  // Its web view, which comes next, shows it; one that gets none is shown all the same.
  post_to_main([this, id] {
    if (Window* window = find(id))
      window->show_if_pending();
  });
  return id;
}

void GtkDesktop::window_destroyed(desktop::WindowId id) {
  if (handlers().on_destroyed)
    handlers().on_destroyed(id);
  // The Window is released later: this runs inside its own "destroy" handler.
  windows_.release_later(id, [this, id] { window_menus_.erase(id); });
}

void GtkDesktop::request_close(desktop::WindowId id) {
  if (Window* window = find(id))
    window->request_close();
}

void GtkDesktop::destroy_window(desktop::WindowId id) {
  if (Window* window = find(id))
    window->destroy();
}

bool GtkDesktop::is_window_visible(desktop::WindowId id) const {
  const Window* window = find(id);
  return window != nullptr && window->visible();
}

std::optional<desktop::WindowState> GtkDesktop::window_state(desktop::WindowId id) const {
  expect_main_thread();
  const Window* window = find(id);
  if (window == nullptr)
    return std::nullopt;
  return window->state();
}

std::vector<desktop::Monitor> GtkDesktop::monitors() const {
  expect_main_thread();
  return screen_monitors();
}

std::optional<desktop::PixelPoint> GtkDesktop::cursor_position() const {
  expect_main_thread();
  return pointer_position();
}

void GtkDesktop::toggle_maximized(desktop::WindowId id) {
  expect_main_thread();
  if (Window* window = find(id))
    window->toggle_maximized();
}

Result<void> GtkDesktop::start_move_drag(desktop::WindowId id) {
  expect_main_thread();
  Window* window = find(id);
  if (window == nullptr)
    return fail("the window does not exist");
  return window->begin_move_drag();
}

std::optional<desktop::PixelRect> GtkDesktop::webview_bounds(desktop::WindowId id) const {
  expect_main_thread();
  const Window* window = find(id);
  return window != nullptr ? window->webview_bounds() : std::nullopt;
}

Result<void> GtkDesktop::toggle_inspector(desktop::WindowId id) {
  expect_main_thread();
  VANTOREL_TRY(find_webview(id))->toggle_inspector();
  return {};
}

Result<void> GtkDesktop::print(desktop::WindowId id) {
  expect_main_thread();
  VANTOREL_TRY(find_webview(id));
  // The dialog runs a loop of its own; the command has its answer before it opens.
  post_to_main([this, id] {
    if (auto webview = find_webview(id))
      (*webview)->run_print_dialog();
  });
  return {};
}

Result<void> GtkDesktop::set_zoom(desktop::WindowId id, double zoom) {
  expect_main_thread();
  VANTOREL_TRY(find_webview(id))->set_zoom(zoom);
  return {};
}

Result<void> GtkDesktop::create_webview(desktop::WindowId id, desktop::WebviewOptions options) {
  if (!on_main_thread())
    return fail("web views can only be created on the main thread");
  Window* window = find(id);
  if (window == nullptr)
    return fail("the window of the web view does not exist");
  if (!webkit_version_) {
    log::warn("WebKit webview runtime not found, attempting to create webview anyway.");
  }
  auto webview =
      Webview::create(std::move(options), contexts_, [this, id](const desktop::DragEvent& event) {
        if (handlers().on_drag)
          handlers().on_drag(id, event);
      });
  if (!webview)
    return webview.error();
  window->set_webview(std::move(webview).value());
  return {};
}

void GtkDesktop::evaluate_script(desktop::WindowId id, const std::string& script) {
  if (!on_main_thread()) {
    post_to_main([this, id, script] { evaluate_script(id, script); });
    return;
  }
  if (Window* window = find(id); window != nullptr && window->webview() != nullptr) {
    window->webview()->evaluate_script(script);
  }
}

void GtkDesktop::evaluate_in_document(desktop::WindowId id, desktop::DocumentId document,
                                      const std::string& script) {
  expect_main_thread();
  if (Window* window = find(id); window != nullptr && window->webview() != nullptr)
    window->webview()->evaluate_in_document(document, script);
}

Result<void> GtkDesktop::reload(desktop::WindowId id) {
  Window* window = find(id);
  if (window == nullptr || window->webview() == nullptr)
    return fail("failed to find webview");
  return window->webview()->reload();
}

std::string GtkDesktop::app_display_name() const {
  const char* name = g_get_application_name();
  return name != nullptr ? name : "Vantorel";
}

Result<void> GtkDesktop::set_app_menu(const Menu* menu) {
  if (!on_main_thread())
    return fail("the application menu can only be set on the main thread");
  std::unique_ptr<MenuBar> next;
  if (menu != nullptr) {
    next = std::make_unique<MenuBar>(app_.get(), *menu, app_display_name(),
                                     [this](const MenuActivation& a) { on_menu(a); });
  }
  gtk_application_set_menubar(app_.get(), next ? next->model() : nullptr);
  // The old menu's actions go only after nothing shows it any more.
  std::swap(menu_, next);
  for (const auto& [id, window] : windows_.all())
    window->set_menu(menu_model_for(id));
  return {};
}

GMenuModel* GtkDesktop::menu_model_for(desktop::WindowId id) const {
  if (const auto own = window_menus_.find(id); own != window_menus_.end())
    return own->second->model();
  return menu_ ? menu_->model() : nullptr;
}

Result<void> GtkDesktop::set_window_menu(desktop::WindowId id, const Menu* menu) {
  if (!on_main_thread())
    return fail("a window's menu can only be set on the main thread");
  Window* window = find(id);
  if (window == nullptr)
    return fail("failed to find window");
  std::unique_ptr<MenuBar> previous;
  if (const auto own = window_menus_.find(id); own != window_menus_.end()) {
    previous = std::move(own->second);
    window_menus_.erase(own);
  }
  if (menu != nullptr) {
    window_menus_[id] = std::make_unique<MenuBar>(app_.get(), *menu, app_display_name(),
                                                  [this](const MenuActivation& a) { on_menu(a); });
  }
  window->set_menu(menu_model_for(id));
  return {};
}

Result<void> GtkDesktop::popup_menu(desktop::WindowId id, const Menu& menu,
                                    std::optional<Position> at) {
  if (!on_main_thread())
    return fail("a menu can only pop up on the main thread");
  GtkWidget* view = VANTOREL_TRY(find_webview(id))->widget();
  GdkWindow* surface = gtk_widget_get_window(view);
  if (surface == nullptr || !gtk_widget_get_mapped(view))
    return fail("the window is not on show");
  GdkSeat* seat = gdk_display_get_default_seat(gtk_widget_get_display(view));
  GdkDevice* pointer = seat != nullptr ? gdk_seat_get_pointer(seat) : nullptr;
  if (pointer == nullptr)
    return fail("there is no pointer to show the menu with");
  GdkRectangle rect{0, 0, 1, 1};
  if (at) {
    rect.x = static_cast<int>(at->x);
    rect.y = static_cast<int>(at->y);
    // A widget without a window of its own is placed in its parent's.
    if (!gtk_widget_get_has_window(view)) {
      GtkAllocation allocation;
      gtk_widget_get_allocation(view, &allocation);
      rect.x += allocation.x;
      rect.y += allocation.y;
    }
  } else {
    gdk_window_get_device_position(surface, pointer, &rect.x, &rect.y, nullptr);
  }
  // The previous pop-up, if still open, closes as this one opens.
  popup_.reset();
  popup_ = std::make_unique<PopupMenu>(
      app_.get(), menu, app_display_name(), [this](const MenuActivation& a) { on_menu(a); }, view,
      pointer, rect);
  return {};
}

Result<RgbaImage> GtkDesktop::decode_image(std::string_view encoded) const {
  return gtk::decode_image(encoded);
}

void GtkDesktop::show_about(const desktop::AboutInfo& info) {
  Window* key = key_window();
  show_about_dialog(key != nullptr ? key->gtk_window() : nullptr, info);
}

Result<void> GtkDesktop::open_with_default(const std::string& target) {
  return desktop::start_detached(default_launcher_command(target));
}

Result<void> GtkDesktop::open_with_application(const std::string& target,
                                               const std::string& application) {
  std::string entry = find_desktop_entry(application);
  return desktop::run_launcher(
      application_launcher_command(entry.empty() ? application : entry, target));
}

Result<void> GtkDesktop::reveal(const std::vector<std::string>& file_urls) {
  return show_items(file_urls);
}

void GtkDesktop::on_menu(const MenuActivation& activation) {
  if (!activation.kind) {
    // Posted, not called here: what the core does with it may replace this very menu.
    post_to_main([this, id = activation.item_id] {
      if (handlers().on_menu_item)
        handlers().on_menu_item(id);
    });
    return;
  }
  Window* key = key_window();
  const PredefinedKind kind = *activation.kind;
  if (const char* command = editing_command(kind)) {
    // Editing reaches the page only when it has the keyboard focus, as a responder chain would.
    if (key != nullptr && key->webview() != nullptr &&
        gtk_window_get_focus(key->gtk_window()) == key->webview()->widget()) {
      key->webview()->execute_editing_command(command);
    }
    return;
  }
  switch (kind) {
    case PredefinedKind::About:
      if (handlers().on_menu_item)
        handlers().on_menu_item(activation.item_id);
      break;
    case PredefinedKind::Quit:
      if (handlers().on_terminate) {
        handlers().on_terminate();
      } else {
        quit(kExitNormal);
      }
      break;
    case PredefinedKind::CloseWindow:
      if (key != nullptr)
        key->request_close();
      break;
    case PredefinedKind::Minimize:
      if (key != nullptr)
        key->iconify();
      break;
    case PredefinedKind::Maximize:
      if (key != nullptr)
        key->toggle_maximized();
      break;
    case PredefinedKind::Fullscreen:
      if (key != nullptr)
        key->toggle_fullscreen();
      break;
    case PredefinedKind::Hide:
      // The nearest thing to hiding the application: minimise all its windows.
      for (const auto& [id, window] : windows_.all()) {
        if (!window->destroyed())
          window->iconify();
      }
      break;
    case PredefinedKind::ShowAll:
      for (const auto& [id, window] : windows_.all()) {
        if (!window->destroyed())
          window->deiconify();
      }
      break;
    case PredefinedKind::BringAllToFront:
      for (const auto& [id, window] : windows_.all()) {
        if (window->visible())
          window->present();
      }
      break;
    default:
      // Hide Others and Services have no counterpart here; they keep their place and do
      // nothing.
      break;
  }
}

}  // namespace vantorel::gtk
