#include "desktop_gtk/find_bar.hpp"

#include <string>

#include "base/guarded.hpp"
#include "desktop/title_bar_layout.hpp"
#include "shell/contrast.hpp"

namespace vantorel::gtk {
namespace {

constexpr const char* kFindBarClass = "vantorel-find-bar";
// Case does not matter, and the search goes round from the last match to the first.
constexpr guint32 kFindOptions =
    WEBKIT_FIND_OPTIONS_CASE_INSENSITIVE | WEBKIT_FIND_OPTIONS_WRAP_AROUND;

std::string css_color(const Color& c) {
  return "rgba(" + std::to_string(c.red) + "," + std::to_string(c.green) + "," +
         std::to_string(c.blue) + "," + std::to_string(c.alpha / 255.0) + ")";
}

// The bar's look. On the window's colour the text is black or white, whichever reads better
// (at least 4.58:1 on any ground), and the count a quieter shade that keeps 4.5:1; the field
// keeps the theme's own colours. Without a ground the theme's colours serve throughout.
std::string find_bar_css(std::optional<Color> ground) {
  std::string css =
      ".vantorel-find-bar { padding: 4px 6px; border-radius: 0 0 6px 6px; "
      "border: 1px solid alpha(currentColor, 0.3); border-top: none; }"
      ".vantorel-find-bar label { margin: 0 6px; }"
      ".vantorel-find-bar button { min-width: 24px; min-height: 24px; padding: 2px; "
      "background: none; border: none; box-shadow: none; }";
  if (!ground) {
    return css +
           ".vantorel-find-bar { background-color: @theme_bg_color; color: @theme_fg_color; }";
  }
  Color solid = *ground;
  solid.alpha = 255;
  const Color ink = readable_ink(solid);
  const Color status = quieter_ink(ink, solid, 4.5);
  return css + ".vantorel-find-bar { background-color: " + css_color(solid) +
         "; color: " + css_color(ink) + "; }" +
         ".vantorel-find-bar label { color: " + css_color(status) + "; }" +
         ".vantorel-find-bar button { color: " + css_color(ink) + "; }" +
         ".vantorel-find-bar button:hover { background-color: alpha(" + css_color(ink) +
         ", 0.15); }";
}

void set_accessible_name(GtkWidget* widget, const char* name) {
  if (AtkObject* accessible = gtk_widget_get_accessible(widget))
    atk_object_set_name(accessible, name);
}

GtkWidget* icon_button(const char* icon, const char* name, const char* tooltip) {
  GtkWidget* button = gtk_button_new_from_icon_name(icon, GTK_ICON_SIZE_BUTTON);
  gtk_widget_set_tooltip_text(button, tooltip);
  set_accessible_name(button, name);
  gtk_widget_set_focus_on_click(button, FALSE);
  return button;
}

void add_provider(GtkWidget* widget, GtkCssProvider* css) {
  gtk_style_context_add_provider(gtk_widget_get_style_context(widget), GTK_STYLE_PROVIDER(css),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

}  // namespace

FindBar::FindBar(GtkOverlay* overlay, std::optional<Color> ground) {
  bar_ = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 2);
  gtk_style_context_add_class(gtk_widget_get_style_context(bar_), kFindBarClass);
  set_accessible_name(bar_, "Find in page");
  // The top right corner: the window's controls keep the top left.
  gtk_widget_set_halign(bar_, GTK_ALIGN_END);
  gtk_widget_set_valign(bar_, GTK_ALIGN_START);
  gtk_widget_set_margin_end(bar_, 16);
  // On a narrow window the bar gives up width (its field shrinks) before it would reach over the
  // window buttons' corner at the top left.
  gtk_widget_set_margin_start(bar_, desktop::kControlsCornerWidth + 16);

  entry_ = gtk_search_entry_new();
  gtk_entry_set_placeholder_text(GTK_ENTRY(entry_), "Find in page");
  gtk_entry_set_width_chars(GTK_ENTRY(entry_), 6);       // at the least
  gtk_entry_set_max_width_chars(GTK_ENTRY(entry_), 20);  // when there is room
  set_accessible_name(entry_, "Find in page");
  status_ = gtk_label_new(nullptr);
  gtk_label_set_width_chars(GTK_LABEL(status_), 10);
  gtk_label_set_xalign(GTK_LABEL(status_), 1.0f);
  GtkWidget* previous =
      icon_button("go-up-symbolic", "Previous match", "Previous match (Shift+Return)");
  GtkWidget* next = icon_button("go-down-symbolic", "Next match", "Next match (Return)");
  GtkWidget* close = icon_button("window-close-symbolic", "Close find bar", "Close (Escape)");

  css_ = GObjectPtr<GtkCssProvider>::adopt(gtk_css_provider_new());
  const std::string css = find_bar_css(ground);
  gtk_css_provider_load_from_data(css_.get(), css.c_str(), -1, nullptr);
  // A provider reaches only the widget it is given to, not its children.
  for (GtkWidget* widget : {bar_, status_, previous, next, close})
    add_provider(widget, css_.get());

  for (GtkWidget* widget : {entry_, status_, previous, next, close})
    gtk_box_pack_start(GTK_BOX(bar_), widget, FALSE, FALSE, 0);
  gtk_widget_show_all(bar_);
  gtk_widget_set_no_show_all(bar_, TRUE);
  gtk_widget_hide(bar_);
  gtk_overlay_add_overlay(overlay, bar_);

  for (GtkWidget* widget : {bar_, entry_, status_, previous, next, close})
    widgets_.push_back(GObjectPtr<GtkWidget>::ref(widget));
  g_signal_connect(entry_, "search-changed", G_CALLBACK(on_changed), this);
  // Escape on any of the bar's buttons closes it too (the field has its own stop-search).
  g_signal_connect(bar_, "key-press-event", G_CALLBACK(on_bar_key), this);
  g_signal_connect(entry_, "key-press-event", G_CALLBACK(on_entry_key), this);
  g_signal_connect(entry_, "next-match", G_CALLBACK(on_next), this);
  g_signal_connect(entry_, "previous-match", G_CALLBACK(on_previous), this);
  g_signal_connect(entry_, "stop-search", G_CALLBACK(on_stop), this);
  g_signal_connect(next, "clicked", G_CALLBACK(on_next), this);
  g_signal_connect(previous, "clicked", G_CALLBACK(on_previous), this);
  g_signal_connect(close, "clicked", G_CALLBACK(on_stop), this);
}

FindBar::~FindBar() {
  detach();
  // The widgets go with the window, which may outlive this object for a moment; their handlers
  // must not reach it meanwhile.
  for (const auto& widget : widgets_)
    g_signal_handlers_disconnect_by_data(widget.get(), this);
}

void FindBar::attach(WebKitWebView* view) {
  detach();
  if (view == nullptr) {
    gtk_widget_hide(bar_);
    return;
  }
  view_ = GObjectPtr<WebKitWebView>::ref(view);
  WebKitFindController* controller = webkit_web_view_get_find_controller(view);
  // The count comes from counting alone: what found-text reports after the next or previous
  // match is how many that step found (one), not how many the page holds.
  controller_handlers_ = {
      g_signal_connect(controller, "counted-matches", G_CALLBACK(on_counted), this),
      g_signal_connect(controller, "failed-to-find-text", G_CALLBACK(on_failed), this),
  };
  view_handlers_ = {g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), this)};
}

void FindBar::detach() {
  if (!view_)
    return;
  WebKitFindController* controller = webkit_web_view_get_find_controller(view_.get());
  for (gulong id : controller_handlers_)
    disconnect_handler(controller, id);
  controller_handlers_.clear();
  for (gulong id : view_handlers_)
    disconnect_handler(view_.get(), id);
  view_handlers_.clear();
  view_.reset();
}

bool FindBar::is_open() const {
  return gtk_widget_get_visible(bar_);
}

void FindBar::open() {
  if (!view_)
    return;
  const bool was_open = is_open();
  gtk_widget_show(bar_);
  gtk_widget_grab_focus(entry_);  // selects the field's text
  if (!was_open)
    search();
}

void FindBar::next() {
  if (!is_open())
    open();
  if (!view_ || find_.matches() == 0)
    return;
  find_.next();
  webkit_find_controller_search_next(webkit_web_view_get_find_controller(view_.get()));
  show_status();
}

void FindBar::previous() {
  if (!is_open())
    open();
  if (!view_ || find_.matches() == 0)
    return;
  find_.previous();
  webkit_find_controller_search_previous(webkit_web_view_get_find_controller(view_.get()));
  show_status();
}

void FindBar::close() {
  if (!is_open())
    return;
  gtk_widget_hide(bar_);
  if (!view_)
    return;
  webkit_find_controller_search_finish(webkit_web_view_get_find_controller(view_.get()));
  gtk_widget_grab_focus(GTK_WIDGET(view_.get()));
}

// A new text: the search starts again from the top of the page, counted and marked.
void FindBar::search() {
  if (!view_)
    return;
  const char* text = gtk_entry_get_text(GTK_ENTRY(entry_));
  find_.search(text);
  WebKitFindController* controller = webkit_web_view_get_find_controller(view_.get());
  if (find_.text().empty()) {
    webkit_find_controller_search_finish(controller);
  } else {
    const auto most = static_cast<guint>(desktop::kMostCountedMatches);
    webkit_find_controller_count_matches(controller, text, kFindOptions, most);
    webkit_find_controller_search(controller, text, kFindOptions, most);
  }
  show_status();
}

void FindBar::show_status() {
  const std::string status = find_.status();
  gtk_label_set_text(GTK_LABEL(status_), status.c_str());
  // A screen reader hears the count with the field.
  if (AtkObject* accessible = gtk_widget_get_accessible(entry_))
    atk_object_set_description(accessible, status.c_str());
}

void FindBar::on_changed(GtkSearchEntry*, gpointer self) noexcept {
  guarded("searching the page", [&] { static_cast<FindBar*>(self)->search(); });
}

// Return goes to the next match, Shift+Return to the previous one.
gboolean FindBar::on_entry_key(GtkWidget*, GdkEventKey* event, gpointer data) noexcept {
  auto* self = static_cast<FindBar*>(data);
  if (event->keyval != GDK_KEY_Return && event->keyval != GDK_KEY_KP_Enter &&
      event->keyval != GDK_KEY_ISO_Enter)
    return FALSE;
  const auto modifiers = event->state & gtk_accelerator_get_default_mod_mask();
  if (modifiers == 0) {
    guarded("going to the next match", [&] { self->next(); });
    return TRUE;
  }
  if (modifiers == GDK_SHIFT_MASK) {
    guarded("going to the previous match", [&] { self->previous(); });
    return TRUE;
  }
  return FALSE;
}

gboolean FindBar::on_bar_key(GtkWidget*, GdkEventKey* event, gpointer data) noexcept {
  const auto modifiers = event->state & gtk_accelerator_get_default_mod_mask();
  if (event->keyval != GDK_KEY_Escape || modifiers != 0)
    return FALSE;
  guarded("closing the find bar", [&] { static_cast<FindBar*>(data)->close(); });
  return TRUE;
}

void FindBar::on_next(GtkWidget*, gpointer self) noexcept {
  guarded("going to the next match", [&] { static_cast<FindBar*>(self)->next(); });
}

void FindBar::on_previous(GtkWidget*, gpointer self) noexcept {
  guarded("going to the previous match", [&] { static_cast<FindBar*>(self)->previous(); });
}

void FindBar::on_stop(GtkWidget*, gpointer self) noexcept {
  guarded("closing the find bar", [&] { static_cast<FindBar*>(self)->close(); });
}

void FindBar::on_counted(WebKitFindController*, guint matches, gpointer data) noexcept {
  auto* self = static_cast<FindBar*>(data);
  guarded("counting the matches", [&] {
    self->find_.counted(matches == G_MAXUINT ? desktop::kMostCountedMatches + 1 : matches);
    self->show_status();
  });
}

// Another page has loaded under an open bar: its matches are counted and marked afresh.
void FindBar::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) noexcept {
  auto* self = static_cast<FindBar*>(data);
  if (event == WEBKIT_LOAD_FINISHED && self->is_open())
    guarded("searching the page", [&] { self->search(); });
}

void FindBar::on_failed(WebKitFindController*, gpointer data) noexcept {
  auto* self = static_cast<FindBar*>(data);
  guarded("counting the matches", [&] {
    self->find_.counted(0);
    self->show_status();
  });
}

}  // namespace vantorel::gtk
