#include "desktop_gtk/window.hpp"

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "base/guarded.hpp"

namespace vantorel::gtk {
namespace {

constexpr const char* kWindowClass = "vantorel-window";
constexpr const char* kOverlayWindowClass = "vantorel-overlay-window";

std::string css_color(const Color& c) {
  return "rgba(" + std::to_string(c.red) + "," + std::to_string(c.green) + "," +
         std::to_string(c.blue) + "," + std::to_string(c.alpha / 255.0) + ")";
}

}  // namespace

Window::Window(desktop::WindowId id, const desktop::WindowOptions& options, GtkApplication* app,
               GMenuModel* menu, Events events)
    : id_(id),
      events_(std::move(events)),
      maximizable_(options.settings.maximizable),
      minimizable_(options.settings.minimizable) {
  const WindowSettings& s = options.settings;
  // GTK keeps its own reference to a toplevel; this one keeps the object alive until the
  // Window is gone, even after GTK has destroyed the widget.
  window_ = GObjectPtr<GtkWidget>::ref(gtk_application_window_new(app));
  GtkWindow* window = gtk_window();
  // The menu lives in the title bar's button (and in the desktop's global menu where the shell
  // shows one), never as a strip over the page.
  gtk_application_window_set_show_menubar(GTK_APPLICATION_WINDOW(window), FALSE);

  gtk_window_set_title(window, s.title.c_str());
  if (s.window_classname)
    gtk_widget_set_name(GTK_WIDGET(window), s.window_classname->c_str());
  gtk_window_set_default_size(window, whole(s.width), whole(s.height));
  // The position is the page's: a solid frame goes around it, so a centred window stays
  // centred as the user sees it, frame included.
  geometry_.apply(window, s);
  const int frame = geometry_.frame();
  if (options.position) {
    gtk_window_move(window, whole(options.position->x) - frame, whole(options.position->y) - frame);
  }
  gtk_window_set_resizable(window, s.resizable);
  gtk_window_set_deletable(window, s.closable);
  gtk_window_set_decorated(window, s.decorations);
  gtk_window_set_keep_above(window, s.always_on_top);
  gtk_window_set_keep_below(window, s.always_on_bottom && !s.always_on_top);
  if (s.visible_on_all_workspaces)
    gtk_window_stick(window);
  gtk_window_set_skip_taskbar_hint(window, s.skip_taskbar);
  gtk_window_set_skip_pager_hint(window, s.skip_taskbar);
  gtk_window_set_accept_focus(window, s.focusable);
  gtk_window_set_focus_on_map(window, s.focus && s.focusable);
  if (s.theme) {
    // GTK 3 chooses light or dark per application, not per window.
    g_object_set(gtk_settings_get_default(), "gtk-application-prefer-dark-theme",
                 *s.theme == Theme::Dark ? TRUE : FALSE, nullptr);
  }
  apply_style(s);

  overlay_ = gtk_overlay_new();
  gtk_container_add(GTK_CONTAINER(window), overlay_);
  if (s.decorations) {
    title_bar_ = std::make_unique<TitleBar>(window, GTK_OVERLAY(overlay_), s,
                                            [this] { toggle_maximized(); });
  }
  set_menu(menu);
  find_bar_ = std::make_unique<FindBar>(GTK_OVERLAY(overlay_),
                                        s.transparent ? std::nullopt : s.background_color);
  gtk_widget_show(overlay_);

  handlers_ = {
      g_signal_connect(window, "delete-event", G_CALLBACK(on_delete), this),
      g_signal_connect(window, "destroy", G_CALLBACK(on_destroy), this),
      g_signal_connect(window, "window-state-event", G_CALLBACK(on_state), this),
      g_signal_connect(window, "key-press-event", G_CALLBACK(on_key_press), this),
      g_signal_connect_after(window, "size-allocate", G_CALLBACK(on_size_allocate), this),
  };

  if (s.maximized)
    gtk_window_maximize(window);
  if (s.fullscreen)
    gtk_window_fullscreen(window);
  show_pending_ = s.visible;
}

void Window::on_size_allocate(GtkWidget*, GdkRectangle* allocation, gpointer self) noexcept {
  guarded("keeping the window's limits on its inner size", [&] {
    auto* window = static_cast<Window*>(self);
    window->geometry_.fit_to_decorations(window->gtk_window(), window->overlay_, *allocation);
  });
}

Window::~Window() {
  for (gulong id : handlers_)
    disconnect_handler(window_.get(), id);
  if (!destroyed_)
    gtk_widget_destroy(GTK_WIDGET(window_.get()));
  webview_.reset();
}

void Window::apply_style(const WindowSettings& s) {
  install_title_bar_css();
  GtkStyleContext* style = gtk_widget_get_style_context(GTK_WIDGET(window_.get()));
  gtk_style_context_add_class(style, kWindowClass);
  if (s.title_bar_style == TitleBarStyle::Overlay && s.decorations) {
    gtk_style_context_add_class(style, kOverlayWindowClass);
  }
  std::string css;
  if (s.transparent) {
    // Transparent pixels need a visual with an alpha channel, where the screen has one.
    if (GdkVisual* rgba =
            gdk_screen_get_rgba_visual(gtk_widget_get_screen(GTK_WIDGET(window_.get())))) {
      gtk_widget_set_visual(GTK_WIDGET(window_.get()), rgba);
      gtk_widget_set_app_paintable(GTK_WIDGET(window_.get()), TRUE);
    }
    css = "* { background-color: transparent; }";
  } else if (s.background_color) {
    // The frame GTK draws without a compositor takes the same colour.
    const std::string color = css_color(*s.background_color);
    css = "* { background-color: " + color + "; } decoration { border-color: " + color + "; }";
  }
  if (css.empty())
    return;
  // On the window's own style context: each window keeps its own colour.
  css_ = GObjectPtr<GtkCssProvider>::adopt(gtk_css_provider_new());
  gtk_css_provider_load_from_data(css_.get(), css.c_str(), -1, nullptr);
  gtk_style_context_add_provider(style, GTK_STYLE_PROVIDER(css_.get()),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

void Window::set_webview(std::unique_ptr<Webview> webview) {
  if (webview_)
    gtk_container_remove(GTK_CONTAINER(overlay_), webview_->widget());
  webview_ = std::move(webview);
  find_bar_->attach(webview_ ? webview_->view() : nullptr);
  if (!webview_)
    return;
  gtk_container_add(GTK_CONTAINER(overlay_), webview_->widget());
  if (webview_->focused())
    gtk_widget_grab_focus(webview_->widget());
  show_if_pending();
}

void Window::show_if_pending() {
  if (!show_pending_ || destroyed_)
    return;
  show_pending_ = false;
  gtk_widget_show(GTK_WIDGET(window_.get()));
}

void Window::set_menu(GMenuModel* menu) {
  if (title_bar_)
    title_bar_->set_menu(menu);
}

bool Window::visible() const {
  return !destroyed_ && (show_pending_ || gtk_widget_get_visible(GTK_WIDGET(window_.get()))) &&
         !iconified();
}

namespace {

// A key event as the desktop core reads it; none when a modifier no view key uses is held.
std::optional<desktop::KeyPress> key_press_of(const GdkEventKey& event) {
  const auto modifiers = event.state & gtk_accelerator_get_default_mod_mask();
  if ((modifiers & ~(GDK_CONTROL_MASK | GDK_SHIFT_MASK | GDK_MOD1_MASK)) != 0)
    return std::nullopt;
  // With Shift held a letter comes as its capital.
  const char* name = gdk_keyval_name(gdk_keyval_to_lower(event.keyval));
  if (name == nullptr)
    return std::nullopt;
  return desktop::KeyPress{name, (modifiers & GDK_CONTROL_MASK) != 0,
                           (modifiers & GDK_SHIFT_MASK) != 0, (modifiers & GDK_MOD1_MASK) != 0};
}

}  // namespace

// GTK gives a window's shortcuts the first look at a key press; the page must get it first, so
// that a page which handles Ctrl+W (or Ctrl+F) itself keeps it. The web view takes every key
// and, for the ones the page leaves alone, sends the press through the window once more; only
// then do the menu's shortcuts, the keys a browser tab answers (find, print, reload, back and
// forward) and GTK's own key bindings see it.
gboolean Window::on_key_press(GtkWidget* widget, GdkEventKey* event, gpointer data) noexcept {
  auto* self = static_cast<Window*>(data);
  GtkWindow* window = GTK_WINDOW(widget);
  if (gtk_window_propagate_key_event(window, event) || gtk_window_activate_key(window, event))
    return TRUE;
  if (const auto press = key_press_of(*event)) {
    if (const auto action = desktop::view_key_action(*press, desktop::KeyConventions::Gtk)) {
      guarded("answering a key the page left alone", [&] { self->carry_out(*action); });
      return TRUE;
    }
  }
  // F10 opens the window's menu, as it opens a menu bar, with the focus on the menu button;
  // from there the arrow keys and Tab reach the window buttons beside it.
  const auto modifiers = event->state & gtk_accelerator_get_default_mod_mask();
  if (event->keyval == GDK_KEY_F10 && modifiers == 0 && self->title_bar_ &&
      self->title_bar_->open_menu_from_keyboard()) {
    return TRUE;
  }
  gtk_bindings_activate_event(G_OBJECT(window), event);
  return TRUE;
}

void Window::carry_out(desktop::ViewKeyAction action) {
  using Action = desktop::ViewKeyAction;
  if (!webview_)
    return;
  switch (action) {
    case Action::Find:
      find_bar_->open();
      break;
    case Action::FindNext:
      find_bar_->next();
      break;
    case Action::FindPrevious:
      find_bar_->previous();
      break;
    case Action::Print:
      // After this key press is done with: the dialog runs a loop of its own.
      print_later(webview_->view());
      break;
    case Action::Reload:
      (void)webview_->reload();
      break;
    case Action::Back:
      webkit_web_view_go_back(webview_->view());
      break;
    case Action::Forward:
      webkit_web_view_go_forward(webview_->view());
      break;
  }
}

void Window::request_close() {
  if (destroyed_)
    return;
  on_delete(GTK_WIDGET(window_.get()), nullptr, this);
}

void Window::destroy() {
  if (!destroyed_)
    gtk_widget_destroy(GTK_WIDGET(window_.get()));
}

void Window::toggle_maximized() {
  if (state_ & GDK_WINDOW_STATE_MAXIMIZED) {
    gtk_window_unmaximize(gtk_window());
  } else {
    gtk_window_maximize(gtk_window());
  }
}

void Window::toggle_fullscreen() {
  if (state_ & GDK_WINDOW_STATE_FULLSCREEN) {
    gtk_window_unfullscreen(gtk_window());
  } else {
    gtk_window_fullscreen(gtk_window());
  }
}

namespace {

// GTK 3 chooses light or dark per application: the preference, or a theme named as dark.
Theme current_theme() {
  GtkSettings* settings = gtk_settings_get_default();
  if (settings == nullptr)
    return Theme::Light;
  gboolean prefer_dark = FALSE;
  gchar* name = nullptr;
  g_object_get(settings, "gtk-application-prefer-dark-theme", &prefer_dark, "gtk-theme-name", &name,
               nullptr);
  const std::string theme = name != nullptr ? name : "";
  g_free(name);
  const bool dark_name = theme.ends_with("-dark") || theme.ends_with(":dark");
  return prefer_dark || dark_name ? Theme::Dark : Theme::Light;
}

}  // namespace

// The title is the window's; the flags are GTK's (resizable, deletable, decorated, sensitive,
// active) and the window manager's as GDK last heard them (maximised, minimised, fullscreen,
// kept above). The outer rectangle is GDK's frame extents: the X window with the frame the window
// manager put around it. The inner one is the content area under the title bar, where the web
// view goes. GDK works in logical points; both are multiplied by the window's scale factor.
desktop::WindowState Window::state() const {
  GtkWindow* window = gtk_window();
  GtkWidget* widget = GTK_WIDGET(window);
  const int scale = gtk_widget_get_scale_factor(widget);
  desktop::WindowState s;
  const char* title = gtk_window_get_title(window);
  s.title = title != nullptr ? title : "";
  s.scale_factor = scale;
  s.visible = show_pending_ || gtk_widget_get_visible(widget) != FALSE;
  s.focused = gtk_window_is_active(window) != FALSE;
  s.maximized = (state_ & GDK_WINDOW_STATE_MAXIMIZED) != 0;
  s.minimized = iconified();
  s.fullscreen = (state_ & GDK_WINDOW_STATE_FULLSCREEN) != 0;
  s.always_on_top = (state_ & GDK_WINDOW_STATE_ABOVE) != 0;
  s.decorated = gtk_window_get_decorated(window) != FALSE;
  s.resizable = gtk_window_get_resizable(window) != FALSE;
  s.closable = gtk_window_get_deletable(window) != FALSE;
  s.maximizable = maximizable_;
  s.minimizable = minimizable_;
  s.enabled = gtk_widget_get_sensitive(widget) != FALSE;
  s.theme = current_theme();

  s.inner_size = {pixels(gtk_widget_get_allocated_width(overlay_), scale),
                  pixels(gtk_widget_get_allocated_height(overlay_), scale)};
  GdkWindow* gdk_window = gtk_widget_get_window(widget);
  if (gdk_window == nullptr) {
    // Not shown yet: the size GTK will give it, and no place on the screen.
    int width = 0;
    int height = 0;
    gtk_window_get_size(window, &width, &height);
    s.inner_size = s.outer_size = {pixels(width, scale), pixels(height, scale)};
    return s;
  }
  GdkRectangle frame{};
  gdk_window_get_frame_extents(gdk_window, &frame);
  s.outer_position = {pixels(frame.x, scale), pixels(frame.y, scale)};
  s.outer_size = {pixels(frame.width, scale), pixels(frame.height, scale)};
  int origin_x = 0;
  int origin_y = 0;
  gdk_window_get_origin(gdk_window, &origin_x, &origin_y);
  int content_x = 0;
  int content_y = 0;
  gtk_widget_translate_coordinates(overlay_, widget, 0, 0, &content_x, &content_y);
  s.inner_position = {pixels(origin_x + content_x, scale), pixels(origin_y + content_y, scale)};
  return s;
}

std::optional<desktop::PixelRect> Window::webview_bounds() const {
  if (!webview_)
    return std::nullopt;
  const int scale = gtk_widget_get_scale_factor(GTK_WIDGET(window_.get()));
  GtkWidget* view = webview_->widget();
  int x = 0;
  int y = 0;
  gtk_widget_translate_coordinates(view, overlay_, 0, 0, &x, &y);
  return desktop::PixelRect{{pixels(x, scale), pixels(y, scale)},
                            {pixels(gtk_widget_get_allocated_width(view), scale),
                             pixels(gtk_widget_get_allocated_height(view), scale)}};
}

void Window::keep_on_screen(const std::vector<desktop::Monitor>& monitors) {
  GtkWidget* widget = GTK_WIDGET(window_.get());
  constexpr int kPlacedByTheManager =
      GDK_WINDOW_STATE_MAXIMIZED | GDK_WINDOW_STATE_FULLSCREEN | GDK_WINDOW_STATE_ICONIFIED;
  if (destroyed_ || !gtk_widget_get_visible(widget) || (state_ & kPlacedByTheManager) != 0)
    return;
  geometry_.keep_on_screen(gtk_window(), id_, monitors);
}

Result<void> Window::begin_move_drag() {
  GtkWidget* widget = GTK_WIDGET(window_.get());
  if (destroyed_ || !gtk_widget_get_visible(widget))
    return fail("the window is not on show");
  GdkSeat* seat = gdk_display_get_default_seat(gtk_widget_get_display(widget));
  GdkDevice* pointer = seat != nullptr ? gdk_seat_get_pointer(seat) : nullptr;
  if (pointer == nullptr)
    return fail("there is no pointer to move the window with");
  int x = 0;
  int y = 0;
  gdk_device_get_position(pointer, nullptr, &x, &y);
  // The page asked from its handler of the main button's press, which is still held.
  gtk_window_begin_move_drag(gtk_window(), GDK_BUTTON_PRIMARY, x, y, GDK_CURRENT_TIME);
  return {};
}

gboolean Window::on_delete(GtkWidget*, GdkEvent*, gpointer data) noexcept {
  auto* self = static_cast<Window*>(data);
  guarded("a close request", [&] {
    const bool close = !self->events_.on_close_requested || self->events_.on_close_requested();
    if (close)
      self->destroy();
  });
  // The window is never closed behind the shell's back: the answer above decides.
  return TRUE;
}

void Window::on_destroy(GtkWidget*, gpointer data) noexcept {
  auto* self = static_cast<Window*>(data);
  if (self->destroyed_)
    return;
  self->destroyed_ = true;
  guarded("reporting a destroyed window", [&] {
    if (self->events_.on_destroyed)
      self->events_.on_destroyed();
  });
}

gboolean Window::on_state(GtkWidget*, GdkEventWindowState* event, gpointer data) noexcept {
  auto* self = static_cast<Window*>(data);
  self->state_ = event->new_window_state;
  // The title bar has just made its window buttons anew for the state (GTK's handler runs
  // first): they become reachable again.
  if (self->title_bar_)
    self->title_bar_->reach_from_keyboard();
  return FALSE;
}

}  // namespace vantorel::gtk
