// The application menu on GTK: a Menu becomes a GMenuModel with one application action per item
// and the accelerators of this desktop (Command is the primary modifier, Ctrl; Option is Alt;
// full screen is F11). The model is the GtkApplication's menu bar (shown by shells that show
// one) and the menu of each window's title-bar button.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "desktop/menu_model.hpp"
#include "desktop/toolkit_window.hpp"
#include "desktop_gtk/gobject_ptr.hpp"

namespace vantorel::gtk {

struct MenuActivation {
  std::optional<PredefinedKind> kind;  // none for items that pages made
  std::string item_id;
};

class MenuBar : public desktop::ToolkitMenu {
 public:
  using Handler = std::function<void(const MenuActivation&)>;

  MenuBar(GtkApplication* app, const Menu& menu, const std::string& app_display_name,
          Handler on_activate);
  // Removes the menu's actions and accelerators from the application.
  ~MenuBar() override;
  MenuBar(const MenuBar&) = delete;
  MenuBar& operator=(const MenuBar&) = delete;

  GMenuModel* model() const { return G_MENU_MODEL(model_.get()); }

 private:
  struct Item {
    MenuActivation activation;
    std::string action;  // without the "app." prefix
    MenuBar* owner = nullptr;
  };

  void add_entries(GMenu* into, const std::vector<MenuEntry>& entries);
  void add_item(GMenu* section, const std::string& label, MenuActivation activation, bool enabled,
                std::optional<bool> checked, std::optional<std::string> accel, bool bind_accel,
                GIcon* icon = nullptr);
  static void on_action(GSimpleAction* action, GVariant*, gpointer item) noexcept;

  GtkApplication* app_;
  std::string app_name_;
  Handler on_activate_;
  GObjectPtr<GMenu> model_;
  std::vector<std::unique_ptr<Item>> items_;
};

// A menu shown as a pop-up over a widget, at a point of that widget's window, worked with the
// pointer device. Its actions live as long
// as the object, so an item chosen as the pop-up closes still finds its action; the desktop
// keeps the last pop-up until the next one replaces it.
class PopupMenu : public desktop::ToolkitMenu {
 public:
  PopupMenu(GtkApplication* app, const Menu& menu, const std::string& app_display_name,
            MenuBar::Handler on_activate, GtkWidget* over, GdkDevice* pointer, GdkRectangle at);
  ~PopupMenu() override;
  PopupMenu(const PopupMenu&) = delete;
  PopupMenu& operator=(const PopupMenu&) = delete;

  GtkMenu* widget() const { return GTK_MENU(menu_.get()); }

 private:
  MenuBar bar_;
  GObjectPtr<GtkWidget> menu_;
};

// The accelerator of a shortcut on this desktop, in GTK's notation ("<Primary><Shift>z").
std::string accelerator_for(const Shortcut& shortcut);

}  // namespace vantorel::gtk
