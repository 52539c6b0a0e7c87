#include "shell/shell_menus.hpp"

#include <utility>

#include "base/log.hpp"

namespace vantorel {

Result<void> ShellMenus::install_app_menu(Menu menu) {
  // Stashed first, so that its items are found whatever the desktop makes of it.
  stash_.stash(menu);
  VANTOREL_TRY(desktop_->set_app_menu(&menu));
  app_menu_ = std::move(menu);
  return {};
}

std::optional<Menu> ShellMenus::replace_app_menu(Menu menu) {
  if (app_menu_)
    (void)desktop_->set_app_menu(nullptr);
  std::optional<Menu> previous = std::exchange(app_menu_, std::nullopt);
  if (previous)
    stash_.unstash(previous->id);

  stash_.stash(menu);
  app_menu_ = std::move(menu);
  if (Result<void> installed = desktop_->set_app_menu(&*app_menu_); !installed)
    log::debug("installing the application menu failed: " + installed.error().message);
  return previous;
}

void ShellMenus::show_changed_app_menu(Menu menu) {
  stash_.stash(menu);
  app_menu_ = std::move(menu);
  if (Result<void> installed = desktop_->set_app_menu(&*app_menu_); !installed)
    log::warn("the changed application menu cannot be shown: " + installed.error().message);
}

Result<void> ShellMenus::show_window_menu(desktop::WindowId window, const Menu& menu) {
  stash_.stash(menu);
  return desktop_->set_window_menu(window, &menu);
}

Result<void> ShellMenus::popup_menu(desktop::WindowId window, const Menu& menu,
                                    std::optional<Position> at) {
  // Stashed, so that an About item in it is found when chosen.
  stash_.stash(menu);
  return desktop_->popup_menu(window, menu, at);
}

void ShellMenus::notify(const MenuEvent& event) const {
  // A listener may add listeners; those hear the next event, not this one.
  const std::vector<MenuListener> listeners = listeners_;
  for (const auto& listener : listeners)
    listener(MenuEvent(event));
  std::vector<MenuListener> window_listeners;
  for (const auto& [label, of_window] : window_listeners_)
    window_listeners.insert(window_listeners.end(), of_window.begin(), of_window.end());
  for (const auto& listener : window_listeners)
    listener(MenuEvent(event));
}

}  // namespace vantorel
