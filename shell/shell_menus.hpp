// The shell's menus: every menu it made (the stash), the current application menu, and who
// listens for chosen items, for the application and for each window. This is the one owner of
// the shell's side of the menus and the one caller of the desktop's menu operations, so the
// application menu is installed in one place, and the stash always holds what the desktop shows.
//
// Main thread only, as are the desktop's menu operations it calls.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/result.hpp"
#include "desktop/desktop.hpp"
#include "desktop/menu_model.hpp"
#include "shell/lifecycle.hpp"
#include "shell/menu_stash.hpp"

namespace vantorel {

using MenuListener = std::function<void(const MenuEvent& event)>;

class ShellMenus {
 public:
  // The desktop must outlive the menus.
  explicit ShellMenus(desktop::Desktop& desktop) : desktop_(&desktop) {}
  ~ShellMenus() = default;
  ShellMenus(const ShellMenus&) = delete;
  ShellMenus& operator=(const ShellMenus&) = delete;

  // --- What the shell made --------------------------------------------------------------------
  bool contains(const std::string& menu_id) const { return stash_.contains(menu_id); }
  // A copy of the entry with the identifier, in whichever menu the shell made holds it.
  std::optional<MenuEntry> find_item(const std::string& item_id) const {
    return stash_.find_item(item_id);
  }
  // The current application menu; nullptr when there is none.
  const Menu* app_menu() const { return app_menu_ ? &*app_menu_ : nullptr; }

  // --- Showing menus --------------------------------------------------------------------------
  // The first application menu, at start-up: a menu the desktop cannot install is an error, and
  // the menu is then not the application menu.
  Result<void> install_app_menu(Menu menu);
  // Makes the menu the application menu and returns the previous one, which leaves the stash;
  // the old menu is taken off the desktop first. A failing installation is ignored: the menu is
  // the application menu in the shell's books either way, and the desktop keeps what it showed.
  std::optional<Menu> replace_app_menu(Menu menu);
  // Shows the application menu again after a change to it (the same menu, changed); a failure is
  // logged. The earlier form stays in the stash, so its items are still found.
  void show_changed_app_menu(Menu menu);
  // Gives the window a menu of its own; fails when there is no such window.
  Result<void> show_window_menu(desktop::WindowId window, const Menu& menu);
  // Shows the menu as a pop-up over the window's web view (see Desktop::popup_menu).
  Result<void> popup_menu(desktop::WindowId window, const Menu& menu, std::optional<Position> at);

  // --- Chosen items ---------------------------------------------------------------------------
  // Listeners of every chosen item, for the life of the application.
  void listen(MenuListener listener) { listeners_.push_back(std::move(listener)); }
  // Listeners of one window, which go with it (forget_window).
  void listen_window(const std::string& window_label, MenuListener listener) {
    window_listeners_[window_label].push_back(std::move(listener));
  }
  void forget_window(const std::string& window_label) { window_listeners_.erase(window_label); }
  // Hands the event to the application's listeners, then to each window's, window by window in
  // label order; each gets its own copy.
  void notify(const MenuEvent& event) const;

 private:
  desktop::Desktop* desktop_;
  MenuStash stash_;
  std::optional<Menu> app_menu_;
  std::vector<MenuListener> listeners_;
  std::map<std::string, std::vector<MenuListener>> window_listeners_;
};

}  // namespace vantorel
