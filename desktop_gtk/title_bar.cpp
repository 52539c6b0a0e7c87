#include "desktop_gtk/title_bar.hpp"

#include <string>
#include <utility>

#include "desktop/title_bar_layout.hpp"
#include "desktop_gtk/monitors.hpp"

namespace vantorel::gtk {
namespace {

constexpr const char* kOverlayTitleBarClass = "vantorel-overlay-titlebar";

// The floating group's buttons are four 16-point discs 3 points apart, so with the group's
// padding (desktop/title_bar_layout.hpp) they fill the corner a panel leaves free for them, with
// the rest of the corner dragging the window.
constexpr int kButtonSize = 16;
constexpr int kButtonSpacing = 3;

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

// Style providers of a widget do not reach its children, so the bar's buttons need a
// screen-wide one.
void install_title_bar_css() {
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

TitleBar::TitleBar(GtkWindow* window, GtkOverlay* overlay, const WindowSettings& s,
                   std::function<void()> zoom)
    : window_(window), zoom_(std::move(zoom)) {
  GtkWidget* bar = gtk_header_bar_new();
  gtk_header_bar_set_show_close_button(GTK_HEADER_BAR(bar), TRUE);
  gtk_header_bar_set_decoration_layout(GTK_HEADER_BAR(bar), desktop::decoration_layout(s).c_str());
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
  bar_ = bar;
  g_signal_connect_after(bar, "realize", G_CALLBACK(reach_controls_from_the_keyboard), nullptr);

  if (s.title_bar_style != TitleBarStyle::Overlay) {
    gtk_header_bar_pack_end(GTK_HEADER_BAR(bar), menu_button_);
    gtk_window_set_titlebar(window_, bar);
    gtk_widget_show_all(bar);
    return;
  }
  float_over_page(overlay, s);
}

// The page is drawn from the very top. The window gets client-side decorations with an empty
// title bar, and the real bar floats over the page's top left corner as a small group: the
// window buttons, then the menu button. Only the group drags the window; the rest of the top
// edge, the top right corner included, belongs to the page.
void TitleBar::float_over_page(GtkOverlay* overlay, const WindowSettings& s) {
  GtkWidget* bar = bar_;
  gtk_header_bar_pack_start(GTK_HEADER_BAR(bar), menu_button_);
  g_object_set(bar, "spacing", 0, nullptr);
  GtkWidget* empty = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  gtk_window_set_titlebar(window_, empty);
  gtk_style_context_add_class(gtk_widget_get_style_context(bar), kOverlayTitleBarClass);

  // A floating bar is not the window's title bar, so GTK does not drag the window from it; the
  // event box under it takes the presses its buttons leave and starts the move itself.
  GtkWidget* group = gtk_event_box_new();
  gtk_event_box_set_visible_window(GTK_EVENT_BOX(group), FALSE);
  gtk_container_add(GTK_CONTAINER(group), bar);
  g_signal_connect(group, "button-press-event", G_CALLBACK(on_group_press), this);

  const desktop::GroupPlacement placement = desktop::group_placement(s);
  gtk_widget_set_halign(group, GTK_ALIGN_START);
  gtk_widget_set_valign(group, GTK_ALIGN_START);
  gtk_widget_set_margin_start(group, placement.margin_left);
  gtk_widget_set_margin_top(group, placement.margin_top);
  // The padding is this group's own, so it goes on the bar's style context alone.
  const desktop::Insets& p = placement.padding;
  const std::string padding = ".vantorel-overlay-titlebar { padding: " + std::to_string(p.top) +
                              "px " + std::to_string(p.right) + "px " + std::to_string(p.bottom) +
                              "px " + std::to_string(p.left) + "px; }";
  css_ = GObjectPtr<GtkCssProvider>::adopt(gtk_css_provider_new());
  gtk_css_provider_load_from_data(css_.get(), padding.c_str(), -1, nullptr);
  gtk_style_context_add_provider(gtk_widget_get_style_context(bar), GTK_STYLE_PROVIDER(css_.get()),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  gtk_overlay_add_overlay(overlay, group);
  gtk_widget_show_all(group);
}

// As on a title bar: the primary button drags the window and a double click zooms it, the
// secondary button opens the window system's menu for the window.
gboolean TitleBar::on_group_press(GtkWidget*, GdkEventButton* event, gpointer data) noexcept {
  auto* self = static_cast<TitleBar*>(data);
  GtkWindow* window = self->window_;
  if (event->button == GDK_BUTTON_PRIMARY && event->type == GDK_2BUTTON_PRESS) {
    if (gtk_window_get_resizable(window))
      self->zoom_();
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

void TitleBar::set_menu(GMenuModel* menu) {
  gtk_menu_button_set_menu_model(GTK_MENU_BUTTON(menu_button_), menu);
  gtk_widget_set_visible(menu_button_, menu != nullptr);
}

// From the menu button the arrow keys and Tab reach the window buttons beside it.
bool TitleBar::open_menu_from_keyboard() {
  if (!gtk_widget_is_visible(menu_button_))
    return false;
  gtk_widget_grab_focus(menu_button_);
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(menu_button_), TRUE);
  return true;
}

void TitleBar::reach_from_keyboard() {
  reach_controls_from_the_keyboard(bar_, nullptr);
}

}  // namespace vantorel::gtk
