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
  // The windows and menus need the application and the web contexts, which go after this.
  release_all();
  for (guint source : signal_sources_)
    g_source_remove(source);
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

void GtkDesktop::queue_job(std::function<void()> job) {
  g_idle_add_full(G_PRIORITY_DEFAULT, run_job, new_user_data<Job>(std::move(job)), delete_job);
}

void GtkDesktop::queue_job_after(std::chrono::milliseconds delay, std::function<void()> job) {
  g_timeout_add_full(G_PRIORITY_DEFAULT, static_cast<guint>(std::max<long long>(0, delay.count())),
                     run_job, new_user_data<Job>(std::move(job)), delete_job);
}

void GtkDesktop::run_toolkit_loop() {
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
  g_application_release(G_APPLICATION(app_.get()));
  disconnect_handler(network, network_handler);
  if (screen != nullptr)
    disconnect_handler(screen, monitors_handler);
  for (guint source : signal_sources_)
    g_source_remove(source);
  signal_sources_.clear();
}

void GtkDesktop::each_window(const std::function<void(Window&)>& visit) const {
  desktop::DesktopCore::each_window([&](desktop::WindowId, desktop::ToolkitWindow& window) {
    visit(static_cast<Window&>(window));
  });
}

void GtkDesktop::on_monitors_changed(GdkScreen*, gpointer data) noexcept {
  auto* self = static_cast<GtkDesktop*>(data);
  const std::vector<desktop::Monitor> monitors = screen_monitors();
  self->each_window([&](Window& window) { window.keep_on_screen(monitors); });
}

void GtkDesktop::on_network_changed(GNetworkMonitor*, gboolean available, gpointer data) noexcept {
  auto* self = static_cast<GtkDesktop*>(data);
  // Reported once per return of the network, not for every change of route while it is up.
  const bool came_back = available && !self->network_was_available_;
  self->network_was_available_ = available;
  if (came_back)
    guarded("reporting the network's return", [&] { self->handlers().on_network_available(); });
}

void GtkDesktop::stop_toolkit_loop() {
  g_application_quit(G_APPLICATION(app_.get()));
  // Some of GTK's own dialogs (those the file chooser raises, for one) run a nested loop; the
  // application's loop only gets to end once that loop does, which destroying them brings
  // about. Without this, a termination signal would wait for the user to answer them. The web
  // views' file choosers go first, through the choosers that own their dialogs.
  each_window([](Window& window) {
    if (Webview* webview = window.webview())
      webview->close_file_choosers();
  });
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
      self->post_to_main([self] { self->handlers().on_ready(); });
      return;
    }
    // A later one is a second launch: reopen. Only visible windows come to the front; a
    // minimised window stays minimised.
    bool has_visible = false;
    self->each_window([&](Window& window) { has_visible |= window.visible(); });
    self->handlers().on_reopen(has_visible);
    if (has_visible) {
      self->each_window([](Window& window) {
        if (window.visible())
          window.present();
      });
    }
  });
}

gboolean GtkDesktop::on_signal(gpointer data) noexcept {
  auto* self = static_cast<GtkDesktop*>(data);
  if (!guarded("terminating", [&] { self->handlers().on_terminate(); })) {
    self->quit(kExitNormal);
  }
  return G_SOURCE_CONTINUE;
}

std::optional<desktop::MonitorInfo> GtkDesktop::opening_monitor() const {
  return gtk::opening_monitor();
}

Window* GtkDesktop::key_window() const {
  GtkWindow* active = gtk_application_get_active_window(app_.get());
  Window* key = nullptr;
  each_window([&](Window& window) {
    if (key == nullptr && window.gtk_window() == active && window.visible())
      key = &window;
  });
  return key;
}

std::unique_ptr<desktop::ToolkitWindow> GtkDesktop::make_window(
    desktop::WindowId id, const desktop::WindowOptions& options, desktop::WindowEvents events) {
  Window::Events window_events;
  window_events.on_close_requested = std::move(events.on_close_requested);
  window_events.on_destroyed = std::move(events.on_destroyed);
  return std::make_unique<Window>(id, options, app_.get(), menu_model_for(id),
                                  std::move(window_events));
}

std::vector<desktop::Monitor> GtkDesktop::monitors() const {
  expect_main_thread();
  return screen_monitors();
}

std::optional<desktop::PixelPoint> GtkDesktop::cursor_position() const {
  expect_main_thread();
  return pointer_position();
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

Result<void> GtkDesktop::make_webview(desktop::WindowId, desktop::ToolkitWindow& window,
                                      desktop::WebviewOptions options,
                                      std::function<void(const desktop::DragEvent&)> on_drag) {
  auto webview = Webview::create(std::move(options), contexts_, std::move(on_drag));
  if (!webview)
    return webview.error();
  static_cast<Window&>(window).set_webview(std::move(webview).value());
  return {};
}

std::string GtkDesktop::app_display_name() const {
  const char* name = g_get_application_name();
  return name != nullptr ? name : "Vantorel";
}

std::unique_ptr<desktop::ToolkitMenu> GtkDesktop::make_menu(const Menu& menu) {
  return std::make_unique<MenuBar>(app_.get(), menu, app_display_name(),
                                   [this](const MenuActivation& a) { on_menu(a); });
}

void GtkDesktop::show_app_menu() {
  gtk_application_set_menubar(app_.get(), model_of(app_menu()));
  desktop::DesktopCore::each_window([this](desktop::WindowId id, desktop::ToolkitWindow& window) {
    static_cast<Window&>(window).set_menu(menu_model_for(id));
  });
}

GMenuModel* GtkDesktop::model_of(const desktop::ToolkitMenu* menu) {
  return menu != nullptr ? static_cast<const MenuBar*>(menu)->model() : nullptr;
}

GMenuModel* GtkDesktop::menu_model_for(desktop::WindowId id) const {
  return model_of(menu_for(id));
}

void GtkDesktop::show_window_menu(desktop::WindowId id, desktop::ToolkitWindow& window) {
  static_cast<Window&>(window).set_menu(menu_model_for(id));
}

Result<void> GtkDesktop::show_popup(desktop::ToolkitWindow& window, const Menu& menu,
                                    std::optional<Position> at,
                                    std::unique_ptr<desktop::ToolkitMenu>& shown) {
  GtkWidget* view = static_cast<Window&>(window).webview()->widget();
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
  shown.reset();
  shown = std::make_unique<PopupMenu>(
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
    report_menu_item(activation.item_id);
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
      handlers().on_menu_item(activation.item_id);
      break;
    case PredefinedKind::Quit:
      handlers().on_terminate();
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
      each_window([](Window& window) {
        if (!window.destroyed())
          window.iconify();
      });
      break;
    case PredefinedKind::ShowAll:
      each_window([](Window& window) {
        if (!window.destroyed())
          window.deiconify();
      });
      break;
    case PredefinedKind::BringAllToFront:
      each_window([](Window& window) {
        if (window.visible())
          window.present();
      });
      break;
    default:
      // Hide Others and Services have no counterpart here; they keep their place and do
      // nothing.
      break;
  }
}

}  // namespace vantorel::gtk
