#include "desktop_gtk/window.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "base/guarded.hpp"
#include "base/log.hpp"
#include "desktop/placement.hpp"
#include "desktop_gtk/monitors.hpp"

namespace vantorel::gtk {
namespace {

constexpr const char* kWindowClass = "vantorel-window";
constexpr const char* kOverlayTitleBarClass = "vantorel-overlay-titlebar";
constexpr const char* kOverlayWindowClass = "vantorel-overlay-window";

// The corner a panel leaves free for the window buttons is 80 x 28 points. By default the group
// fills it: four 16-point discs 3 points apart, starting 5 points from the left and 6 from the
// top, with the rest of the corner dragging the window.
constexpr int kButtonSize = 16;
constexpr int kButtonsLeft = 5;
constexpr int kButtonsTop = 6;
constexpr int kGroupPaddingRight = 2;
constexpr int kGroupPaddingBottom = 6;
constexpr int kButtonSpacing = 3;

// The look of the floating title bar, for every window of the screen. Style providers of a
// widget do not reach its children, so the bar's buttons need a screen-wide one.
void install_shared_css() {
  static bool installed = false;
  if (installed)
    return;
  installed = true;
  // The floating group has no background of its own; its buttons are small light discs, so they
  // stay visible over any page and the group fits the corner a panel leaves free for it. The
  // group's padding is set per window (its inset), and every pixel of it outside the buttons
  // drags the window. The buttons keep their spacing by their own margins: GTK's separator between
  // the window buttons and the menu button is not drawn, and with no spacing in the bar it takes
  // no room.
  //
  // Without a compositor GTK draws a solid frame around client-side decorations, and that frame
  // is where the window's resize edges are. The frame stays, drawn in the window's own
  // background colour (set per window) rather than the theme's light grey, so it reads as the
  // window's edge and still gives the pointer an edge to resize from.
  auto px = [](int points) { return std::to_string(points) + "px"; };
  const std::string css =
      ".vantorel-overlay-titlebar {"
      "  background: none; background-color: transparent; border: none; box-shadow: none;"
      "  border-radius: 0; margin: 0; min-height: 0; }"
      ".vantorel-overlay-titlebar button {"
      "  background: rgba(255, 255, 255, 0.72); background-image: none; border: none;"
      "  box-shadow: none; border-radius: 50%; padding: 0; margin: 0 0 0 " +
      px(kButtonSpacing) + "; min-width: " + px(kButtonSize) + "; min-height: " + px(kButtonSize) +
      ";"
      "  color: #1b1f24; -gtk-icon-shadow: none; -gtk-icon-transform: scale(0.75); }"
      ".vantorel-overlay-titlebar box > button:first-child { margin-left: 0; }"
      ".vantorel-overlay-titlebar button:hover { background: rgba(255, 255, 255, 0.92); }"
      ".vantorel-overlay-titlebar separator {"
      "  min-width: 0; margin: 0; padding: 0; border: none; opacity: 0; }"
      ".vantorel-overlay-window.solid-csd decoration {"
      "  margin: 0; padding: 0; border: " +
      px(kSolidFrame) + " solid @theme_bg_color; border-radius: 0; box-shadow: none; }";
  GtkCssProvider* provider = gtk_css_provider_new();
  gtk_css_provider_load_from_data(provider, css.c_str(), -1, nullptr);
  gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(provider),
                                            GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_object_unref(provider);  // the screen keeps it
}

int whole(double points) {
  return static_cast<int>(std::lround(points));
}

std::string css_color(const Color& c) {
  return "rgba(" + std::to_string(c.red) + "," + std::to_string(c.green) + "," +
         std::to_string(c.blue) + "," + std::to_string(c.alpha / 255.0) + ")";
}

// The window buttons the settings allow, in the order and on the side GTK's layout gives them.
// The floating group puts them on the left, close first, as in a title bar laid out
// "close,minimize,maximize:"; the menu button follows them. A normal title bar keeps the
// desktop's usual right-hand buttons after the menu.
std::string decoration_layout(const WindowSettings& s) {
  const bool floating = s.title_bar_style == TitleBarStyle::Overlay;
  std::string buttons;
  auto add = [&](bool wanted, const char* name) {
    if (!wanted)
      return;
    if (!buttons.empty())
      buttons += ",";
    buttons += name;
  };
  if (floating) {
    add(s.closable, "close");
    add(s.minimizable, "minimize");
    add(s.maximizable && s.resizable, "maximize");
    return buttons + ":";
  }
  add(s.minimizable, "minimize");
  add(s.maximizable && s.resizable, "maximize");
  add(s.closable, "close");
  return "menu:" + buttons;
}

// Where the floating group sits. Its buttons begin at trafficLightPosition from the window's top
// left (by default 5 and 6 points in); around them the group keeps a strip that drags the window,
// which the window's edges cut short when the buttons are set close to them.
struct GroupPlacement {
  int margin_left = 0, margin_top = 0;  // from the window's top left to the group
  GtkBorder padding{};                  // from the group's edges to its buttons
};

GroupPlacement group_placement(const WindowSettings& s) {
  int left = kButtonsLeft;
  int top = kButtonsTop;
  if (s.traffic_light_position) {
    // Kept within a screen's reach, so a stray value cannot overflow the rounding.
    left = whole(std::clamp(s.traffic_light_position->x, 0.0, double{G_MAXSHORT}));
    top = whole(std::clamp(s.traffic_light_position->y, 0.0, double{G_MAXSHORT}));
  }
  GroupPlacement placement;
  placement.padding.left = static_cast<gint16>(std::min(left, kButtonsLeft));
  placement.padding.top = static_cast<gint16>(std::min(top, kButtonsTop));
  placement.padding.right = kGroupPaddingRight;
  placement.padding.bottom = kGroupPaddingBottom;
  placement.margin_left = left - placement.padding.left;
  placement.margin_top = top - placement.padding.top;
  return placement;
}

// The solid frame's width when GTK will draw one around this window: an overlay window on a
// screen without a compositor. A composited screen gets no solid frame, so nothing is added.
int solid_frame(GtkWindow* window, const WindowSettings& s) {
  if (s.title_bar_style != TitleBarStyle::Overlay || !s.decorations)
    return 0;
  return solid_frame_width(gtk_widget_get_screen(GTK_WIDGET(window)));
}

// GTK's window buttons take no keyboard focus. Every button of the title bar is made focusable
// so that Tab from the page (and F10, which focuses the menu button) reaches them, while a click
// still leaves the focus in the page.
void make_buttons_focusable(GtkWidget* widget, gpointer) {
  if (GTK_IS_BUTTON(widget)) {
    gtk_widget_set_can_focus(widget, TRUE);
    gtk_widget_set_focus_on_click(widget, FALSE);
  } else if (GTK_IS_CONTAINER(widget)) {
    gtk_container_forall(GTK_CONTAINER(widget), make_buttons_focusable, nullptr);
  }
}

void reach_controls_from_the_keyboard(GtkWidget* bar, gpointer) noexcept {
  gtk_container_forall(GTK_CONTAINER(bar), make_buttons_focusable, nullptr);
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
  apply_geometry(s);
  const int frame = frame_;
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
  if (s.decorations)
    build_title_bar(s);
  set_menu(menu);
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
  guarded("keeping the window's limits on its inner size",
          [&] { static_cast<Window*>(self)->fit_limits_to_decorations(*allocation); });
}

// GTK gives the window system the hints for the whole window, and how much of it lies around
// the inner size (the title bar and page) is known only once GTK has laid the window out: a
// solid frame without a compositor, margins for the shadow and the resize edges with one (which
// GTK's Wayland backend takes off the hints again), nothing when full screen or maximised.
void Window::fit_limits_to_decorations(const GdkRectangle& allocation) {
  GtkAllocation inner{};
  gtk_widget_get_allocation(overlay_, &inner);
  int inner_height = inner.height;
  GtkWidget* bar = gtk_window_get_titlebar(gtk_window());
  if (bar != nullptr && gtk_widget_get_visible(bar)) {
    GtkAllocation bar_allocation{};
    gtk_widget_get_allocation(bar, &bar_allocation);
    inner_height += bar_allocation.height;
  }
  const int width = allocation.width - inner.width;
  const int height = allocation.height - inner_height;
  if (width < 0 || height < 0 || (width == extra_width_ && height == extra_height_))
    return;
  extra_width_ = width;
  extra_height_ = height;
  give_geometry_hints();
}

Window::~Window() {
  for (gulong id : handlers_)
    disconnect_handler(window_.get(), id);
  if (!destroyed_)
    gtk_widget_destroy(GTK_WIDGET(window_.get()));
  webview_.reset();
}

// The limits are of the inner size, as the settings give them.
void Window::apply_geometry(const WindowSettings& s) {
  frame_ = solid_frame(gtk_window(), s);
  extra_width_ = extra_height_ = 2 * frame_;
  int hints = 0;
  if (s.min_width || s.min_height) {
    geometry_.min_width = s.min_width ? whole(*s.min_width) : 1;
    geometry_.min_height = s.min_height ? whole(*s.min_height) : 1;
    hints |= GDK_HINT_MIN_SIZE;
  }
  if (s.max_width || s.max_height) {
    geometry_.max_width = s.max_width ? whole(*s.max_width) : G_MAXSHORT;
    geometry_.max_height = s.max_height ? whole(*s.max_height) : G_MAXSHORT;
    hints |= GDK_HINT_MAX_SIZE;
  }
  geometry_hints_ = static_cast<GdkWindowHints>(hints);
  give_geometry_hints();
}

// The window system applies its hints to the whole window, so they carry what the window has
// around the inner size: the solid frame on both sides, or on a composited screen the margins
// GTK keeps around a client-side decorated window for its shadow and resize edges.
void Window::give_geometry_hints() {
  if (geometry_hints_ == 0)
    return;
  GdkGeometry whole_window = geometry_;
  whole_window.min_width += extra_width_;
  whole_window.min_height += extra_height_;
  if (whole_window.max_width != G_MAXSHORT)
    whole_window.max_width += extra_width_;
  if (whole_window.max_height != G_MAXSHORT)
    whole_window.max_height += extra_height_;
  gtk_window_set_geometry_hints(gtk_window(), nullptr, &whole_window, geometry_hints_);
}

void Window::apply_style(const WindowSettings& s) {
  install_shared_css();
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

void Window::build_title_bar(const WindowSettings& s) {
  GtkWidget* bar = gtk_header_bar_new();
  gtk_header_bar_set_show_close_button(GTK_HEADER_BAR(bar), TRUE);
  gtk_header_bar_set_decoration_layout(GTK_HEADER_BAR(bar), decoration_layout(s).c_str());
  if (s.hidden_title) {
    // An empty custom title keeps the title text from being drawn; the window keeps its title
    // for the window list and the task bar.
    gtk_header_bar_set_custom_title(GTK_HEADER_BAR(bar),
                                    gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0));
  } else {
    gtk_header_bar_set_title(GTK_HEADER_BAR(bar), s.title.c_str());
  }

  menu_button_ = gtk_menu_button_new();
  gtk_button_set_image(GTK_BUTTON(menu_button_),
                       gtk_image_new_from_icon_name("open-menu-symbolic", GTK_ICON_SIZE_BUTTON));
  gtk_menu_button_set_use_popover(GTK_MENU_BUTTON(menu_button_), FALSE);
  // The page keeps the keyboard focus, so editing items act on it after the menu closes.
  gtk_widget_set_focus_on_click(menu_button_, FALSE);
  // Centred like the window buttons beside it, so its disc stays round.
  gtk_widget_set_valign(menu_button_, GTK_ALIGN_CENTER);
  gtk_widget_set_tooltip_text(menu_button_, "Menu");
  // A screen reader reads the button's name; its only content is an icon.
  atk_object_set_name(gtk_widget_get_accessible(menu_button_), "Menu");
  title_bar_ = bar;
  g_signal_connect_after(bar, "realize", G_CALLBACK(reach_controls_from_the_keyboard), nullptr);

  if (s.title_bar_style != TitleBarStyle::Overlay) {
    gtk_header_bar_pack_end(GTK_HEADER_BAR(bar), menu_button_);
    gtk_window_set_titlebar(gtk_window(), bar);
    gtk_widget_show_all(bar);
    return;
  }

  // The page is drawn from the very top. The window gets client-side decorations with an empty
  // title bar, and the real bar floats over the page's top left corner as a small group: the
  // window buttons, then the menu button. Only the group drags the window; the rest of the top
  // edge, the top right corner included, belongs to the page.
  gtk_header_bar_pack_start(GTK_HEADER_BAR(bar), menu_button_);
  g_object_set(bar, "spacing", 0, nullptr);
  GtkWidget* empty = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  gtk_window_set_titlebar(gtk_window(), empty);
  gtk_style_context_add_class(gtk_widget_get_style_context(bar), kOverlayTitleBarClass);

  // A floating bar is not the window's title bar, so GTK does not drag the window from it; the
  // event box under it takes the presses its buttons leave and starts the move itself.
  GtkWidget* group = gtk_event_box_new();
  gtk_event_box_set_visible_window(GTK_EVENT_BOX(group), FALSE);
  gtk_container_add(GTK_CONTAINER(group), bar);
  g_signal_connect(group, "button-press-event", G_CALLBACK(on_group_press), this);

  const GroupPlacement placement = group_placement(s);
  gtk_widget_set_halign(group, GTK_ALIGN_START);
  gtk_widget_set_valign(group, GTK_ALIGN_START);
  gtk_widget_set_margin_start(group, placement.margin_left);
  gtk_widget_set_margin_top(group, placement.margin_top);
  // The padding is this group's own, so it goes on the bar's style context alone.
  const GtkBorder& p = placement.padding;
  const std::string padding = ".vantorel-overlay-titlebar { padding: " + std::to_string(p.top) +
                              "px " + std::to_string(p.right) + "px " + std::to_string(p.bottom) +
                              "px " + std::to_string(p.left) + "px; }";
  title_bar_css_ = GObjectPtr<GtkCssProvider>::adopt(gtk_css_provider_new());
  gtk_css_provider_load_from_data(title_bar_css_.get(), padding.c_str(), -1, nullptr);
  gtk_style_context_add_provider(gtk_widget_get_style_context(bar),
                                 GTK_STYLE_PROVIDER(title_bar_css_.get()),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  gtk_overlay_add_overlay(GTK_OVERLAY(overlay_), group);
  gtk_widget_show_all(group);
}

// As on a title bar: the primary button drags the window and a double click zooms it, the
// secondary button opens the window system's menu for the window.
gboolean Window::on_group_press(GtkWidget*, GdkEventButton* event, gpointer data) noexcept {
  auto* self = static_cast<Window*>(data);
  GtkWindow* window = self->gtk_window();
  if (event->button == GDK_BUTTON_PRIMARY && event->type == GDK_2BUTTON_PRESS) {
    if (gtk_window_get_resizable(window))
      self->toggle_maximized();
    return TRUE;
  }
  if (event->type != GDK_BUTTON_PRESS)
    return FALSE;
  if (event->button == GDK_BUTTON_PRIMARY) {
    gtk_window_begin_move_drag(window, static_cast<gint>(event->button),
                               static_cast<gint>(event->x_root), static_cast<gint>(event->y_root),
                               event->time);
    return TRUE;
  }
  if (event->button == GDK_BUTTON_SECONDARY) {
    GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(window));
    return gdk_window != nullptr &&
           gdk_window_show_window_menu(gdk_window, reinterpret_cast<GdkEvent*>(event));
  }
  return FALSE;
}

void Window::set_webview(std::unique_ptr<Webview> webview) {
  if (webview_)
    gtk_container_remove(GTK_CONTAINER(overlay_), webview_->widget());
  webview_ = std::move(webview);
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
  if (menu_button_ == nullptr)
    return;
  gtk_menu_button_set_menu_model(GTK_MENU_BUTTON(menu_button_), menu);
  gtk_widget_set_visible(menu_button_, menu != nullptr);
}

bool Window::visible() const {
  return !destroyed_ && (show_pending_ || gtk_widget_get_visible(GTK_WIDGET(window_.get()))) &&
         !iconified();
}

// GTK gives a window's shortcuts the first look at a key press; the page must get it first, so
// that a page which handles Ctrl+W itself keeps its window. The web view takes every key and, for
// the ones the page leaves alone, sends the press through the window once more; only then do the
// menu's shortcuts and GTK's own key bindings see it.
gboolean Window::on_key_press(GtkWidget* widget, GdkEventKey* event, gpointer data) noexcept {
  auto* self = static_cast<Window*>(data);
  GtkWindow* window = GTK_WINDOW(widget);
  if (gtk_window_propagate_key_event(window, event) || gtk_window_activate_key(window, event))
    return TRUE;
  // F10 opens the window's menu, as it opens a menu bar, with the focus on the menu button;
  // from there the arrow keys and Tab reach the window buttons beside it.
  const auto modifiers = event->state & gtk_accelerator_get_default_mod_mask();
  if (event->keyval == GDK_KEY_F10 && modifiers == 0 && self->menu_button_ != nullptr &&
      gtk_widget_is_visible(self->menu_button_)) {
    gtk_widget_grab_focus(self->menu_button_);
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(self->menu_button_), TRUE);
    return TRUE;
  }
  gtk_bindings_activate_event(G_OBJECT(window), event);
  return TRUE;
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

std::int64_t pixels(int points, int scale) {
  return static_cast<std::int64_t>(points) * scale;
}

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
  GdkWindow* gdk_window = gtk_widget_get_window(widget);
  constexpr int kPlacedByTheManager =
      GDK_WINDOW_STATE_MAXIMIZED | GDK_WINDOW_STATE_FULLSCREEN | GDK_WINDOW_STATE_ICONIFIED;
  if (destroyed_ || gdk_window == nullptr || !gtk_widget_get_visible(widget) ||
      (state_ & kPlacedByTheManager) != 0) {
    return;
  }
  const int scale = gtk_widget_get_scale_factor(widget);
  GdkRectangle frame{};
  gdk_window_get_frame_extents(gdk_window, &frame);
  const desktop::PixelRect now{{pixels(frame.x, scale), pixels(frame.y, scale)},
                               {pixels(frame.width, scale), pixels(frame.height, scale)}};
  const auto target = desktop::bring_on_screen(now, monitors);
  if (!target)
    return;
  // Back in points: the frame shrinks by as much as the window's own size does.
  const auto points = [scale](std::int64_t length) { return static_cast<int>(length / scale); };
  const int shrink_width = points(now.size.width - target->size.width);
  const int shrink_height = points(now.size.height - target->size.height);
  GtkWindow* window = gtk_window();
  int width = 0;
  int height = 0;
  gtk_window_get_size(window, &width, &height);
  width = std::max(1, width - shrink_width);
  height = std::max(1, height - shrink_height);
  // The limits are of the inner size, as GTK's size is.
  if ((geometry_hints_ & GDK_HINT_MIN_SIZE) != 0 &&
      (geometry_.min_width > width || geometry_.min_height > height)) {
    geometry_.min_width = std::min(geometry_.min_width, width);
    geometry_.min_height = std::min(geometry_.min_height, height);
    give_geometry_hints();
  }
  log::debug("the screen changed under window " + std::to_string(id_.value) +
             ": brought back whole onto a work area");
  gtk_window_resize(window, width, height);
  // Where the compositor places windows (Wayland) a move is not the client's to make; GTK
  // ignores it there.
  gtk_window_move(window, points(target->position.x), points(target->position.y));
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
  if (self->title_bar_ != nullptr)
    reach_controls_from_the_keyboard(self->title_bar_, nullptr);
  return FALSE;
}

}  // namespace vantorel::gtk
