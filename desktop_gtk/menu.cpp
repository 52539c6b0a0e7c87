#include "desktop_gtk/menu.hpp"

#include <atomic>
#include <memory>

#include "base/guarded.hpp"
#include "base/log.hpp"
#include "desktop_gtk/images.hpp"

namespace vantorel::gtk {
namespace {

// Action names stay unique across menus, so a new menu never touches the actions of the one it
// replaces while both exist.
std::atomic<unsigned> next_action{1};

// The editing shortcuts reach WebKit first, as they would without a menu: the menu only shows
// them. Binding them as application accelerators would take Ctrl+C and friends away from the
// page's own key handling.
bool editing(PredefinedKind kind) {
  switch (kind) {
    case PredefinedKind::Copy:
    case PredefinedKind::Cut:
    case PredefinedKind::Paste:
    case PredefinedKind::SelectAll:
    case PredefinedKind::Undo:
    case PredefinedKind::Redo:
      return true;
    default:
      return false;
  }
}

// GTK reads "_" in a menu label as a mnemonic mark; a literal one is written twice.
std::string escape_underscores(const std::string& label) {
  std::string out;
  out.reserve(label.size());
  for (char c : label) {
    out += c;
    if (c == '_')
      out += '_';
  }
  return out;
}

std::optional<std::string> predefined_accel(const PredefinedItem& item) {
  // Full screen has this desktop's own key, F11, unless the item names a shortcut of its own.
  if (item.kind == PredefinedKind::Fullscreen && !item.shortcut)
    return std::string("F11");
  const std::optional<Shortcut> shortcut =
      item.shortcut ? item.shortcut : default_shortcut(item.kind);
  if (!shortcut)
    return std::nullopt;
  return accelerator_for(*shortcut);
}

// The item's picture, or its theme icon; none when it has neither.
GObjectPtr<GIcon> icon_of(const IconItem& item) {
  if (item.icon) {
    if (auto pixbuf = pixbuf_from(*item.icon))
      return GObjectPtr<GIcon>::ref(G_ICON(pixbuf.get()));
  }
  if (item.icon_name)
    return GObjectPtr<GIcon>::adopt(g_themed_icon_new(item.icon_name->c_str()));
  return {};
}

}  // namespace

std::string accelerator_for(const Shortcut& shortcut) {
  std::string accel;
  if (shortcut.has(Modifier::Command))
    accel += "<Primary>";
  if (shortcut.has(Modifier::Control))
    accel += "<Control>";
  if (shortcut.has(Modifier::Option))
    accel += "<Alt>";
  if (shortcut.has(Modifier::Shift))
    accel += "<Shift>";
  // GTK names keys ("comma", "plus"), not the characters they type.
  const guint keyval = gdk_unicode_to_keyval(g_utf8_get_char(shortcut.key.c_str()));
  const char* name = gdk_keyval_name(keyval);
  accel += name != nullptr ? name : shortcut.key;
  return accel;
}

MenuBar::MenuBar(GtkApplication* app, const Menu& menu, const std::string& app_display_name,
                 Handler on_activate)
    : app_(app),
      app_name_(app_display_name),
      on_activate_(std::move(on_activate)),
      model_(GObjectPtr<GMenu>::adopt(g_menu_new())) {
  add_entries(model_.get(), menu.entries);
}

MenuBar::~MenuBar() {
  static const gchar* const none[] = {nullptr};
  for (const auto& item : items_) {
    const std::string detailed = "app." + item->action;
    gtk_application_set_accels_for_action(app_, detailed.c_str(), none);
    g_action_map_remove_action(G_ACTION_MAP(app_), item->action.c_str());
  }
}

void MenuBar::add_entries(GMenu* into, const std::vector<MenuEntry>& entries) {
  // Separators split a submenu into GMenu sections, which GTK draws with a line between them.
  auto section = GObjectPtr<GMenu>::adopt(g_menu_new());
  auto flush = [&] {
    if (g_menu_model_get_n_items(G_MENU_MODEL(section.get())) > 0) {
      g_menu_append_section(into, nullptr, G_MENU_MODEL(section.get()));
    }
    section = GObjectPtr<GMenu>::adopt(g_menu_new());
  };

  for (const auto& entry : entries) {
    if (const auto* sub = std::get_if<Submenu>(&entry)) {
      auto submenu = GObjectPtr<GMenu>::adopt(g_menu_new());
      add_entries(submenu.get(), sub->entries);
      g_menu_append_submenu(section.get(), escape_underscores(strip_mnemonics(sub->title)).c_str(),
                            G_MENU_MODEL(submenu.get()));
    } else if (const auto* item = std::get_if<PredefinedItem>(&entry)) {
      if (item->kind == PredefinedKind::Separator) {
        flush();
        continue;
      }
      add_item(section.get(), display_label(*item, app_name_), MenuActivation{item->kind, item->id},
               item->enabled, std::nullopt, predefined_accel(*item), !editing(item->kind));
    } else if (const auto* plain = std::get_if<PlainItem>(&entry)) {
      add_item(section.get(), strip_mnemonics(plain->label),
               MenuActivation{std::nullopt, plain->id}, plain->enabled, std::nullopt,
               plain->shortcut ? std::optional(accelerator_for(*plain->shortcut)) : std::nullopt,
               true);
    } else if (const auto* check = std::get_if<CheckItem>(&entry)) {
      add_item(section.get(), strip_mnemonics(check->label),
               MenuActivation{std::nullopt, check->id}, check->enabled, check->checked,
               check->shortcut ? std::optional(accelerator_for(*check->shortcut)) : std::nullopt,
               true);
    } else if (const auto* icon = std::get_if<IconItem>(&entry)) {
      add_item(section.get(), strip_mnemonics(icon->label), MenuActivation{std::nullopt, icon->id},
               icon->enabled, std::nullopt,
               icon->shortcut ? std::optional(accelerator_for(*icon->shortcut)) : std::nullopt,
               true, icon_of(*icon).get());
    }
  }
  flush();
}

void MenuBar::add_item(GMenu* section, const std::string& label, MenuActivation activation,
                       bool enabled, std::optional<bool> checked, std::optional<std::string> accel,
                       bool bind_accel, GIcon* icon) {
  auto item = std::make_unique<Item>();
  item->activation = std::move(activation);
  item->action = "menu-item-" + std::to_string(next_action++);
  item->owner = this;

  GSimpleAction* action = checked ? g_simple_action_new_stateful(item->action.c_str(), nullptr,
                                                                 g_variant_new_boolean(*checked))
                                  : g_simple_action_new(item->action.c_str(), nullptr);
  g_simple_action_set_enabled(action, enabled);
  g_signal_connect(action, "activate", G_CALLBACK(on_action), item.get());
  g_action_map_add_action(G_ACTION_MAP(app_), G_ACTION(action));
  g_object_unref(action);

  const std::string detailed = "app." + item->action;
  auto menu_item = GObjectPtr<GMenuItem>::adopt(
      g_menu_item_new(escape_underscores(label).c_str(), detailed.c_str()));
  if (accel) {
    if (bind_accel) {
      const gchar* accels[] = {accel->c_str(), nullptr};
      gtk_application_set_accels_for_action(app_, detailed.c_str(), accels);
    } else {
      g_menu_item_set_attribute(menu_item.get(), "accel", "s", accel->c_str());
    }
  }
  if (icon != nullptr)
    g_menu_item_set_icon(menu_item.get(), icon);
  g_menu_append_item(section, menu_item.get());
  items_.push_back(std::move(item));
}

void MenuBar::on_action(GSimpleAction* action, GVariant*, gpointer data) noexcept {
  auto* item = static_cast<Item*>(data);
  guarded("a menu item", [&] {
    // A check item flips its mark first; every place that shows the item follows the action.
    if (GVariant* state = g_action_get_state(G_ACTION(action))) {
      const bool was = g_variant_get_boolean(state);
      g_variant_unref(state);
      g_simple_action_set_state(action, g_variant_new_boolean(!was));
    }
    if (item->owner->on_activate_)
      item->owner->on_activate_(item->activation);
  });
}

PopupMenu::PopupMenu(GtkApplication* app, const Menu& menu, const std::string& app_display_name,
                     MenuBar::Handler on_activate, GtkWidget* over, GdkDevice* pointer,
                     GdkRectangle at)
    : bar_(app, menu, app_display_name, std::move(on_activate)),
      menu_(GObjectPtr<GtkWidget>::adopt(gtk_menu_new_from_model(bar_.model()))) {
  // Attached, the menu finds the application's actions through the widget's window.
  gtk_menu_attach_to_widget(widget(), over, nullptr);
  // A page asks for its pop-up after the click that led to it is over, so the menu gets a press
  // of its own to take the pointer with.
  GdkWindow* surface = gtk_widget_get_window(over);
  GdkEvent* trigger = gdk_event_new(GDK_BUTTON_PRESS);
  trigger->button.window = GDK_WINDOW(g_object_ref(surface));
  trigger->button.time = GDK_CURRENT_TIME;
  trigger->button.button = GDK_BUTTON_SECONDARY;
  gdk_event_set_device(trigger, pointer);
  gtk_menu_popup_at_rect(widget(), surface, &at, GDK_GRAVITY_NORTH_WEST, GDK_GRAVITY_NORTH_WEST,
                         trigger);
  gdk_event_free(trigger);
}

PopupMenu::~PopupMenu() {
  gtk_widget_destroy(menu_.get());
}

}  // namespace vantorel::gtk
