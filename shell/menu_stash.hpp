// Where the shell keeps its menus: the stash of every menu it made (by identifier) and the slot
// of the current application menu, each behind its own lock, and the replacement of the
// application menu that moves a menu between them and the desktop.
#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "base/result.hpp"
#include "desktop/menu_model.hpp"

namespace vantorel {

class MenuStash {
 public:
  // Keeps the menu under its identifier, in place of any menu that had the same one.
  void stash(Menu menu);
  // Takes the menu out of the stash.
  std::optional<Menu> unstash(const std::string& id);
  // A copy of the stashed menu.
  std::optional<Menu> find(const std::string& id) const;
  bool contains(const std::string& id) const;
  // A copy of the entry with the identifier, in whichever stashed menu holds it.
  std::optional<MenuEntry> find_item(const std::string& item_id) const;

 private:
  mutable std::mutex mutex_;
  std::map<std::string, Menu> menus_;
};

class AppMenuSlot {
 public:
  // A copy of the current application menu, if there is one.
  std::optional<Menu> current() const;
  bool has_menu() const;
  // Empties the slot and returns what it held.
  std::optional<Menu> take();
  void put(Menu menu);

 private:
  mutable std::mutex mutex_;
  std::optional<Menu> menu_;
};

// The entry of a menu, at any depth, with the identifier; nullptr when there is none.
const MenuEntry* find_item(const Menu& menu, const std::string& id);

// Runs a job on the main thread: at once when called there, otherwise posted to the loop.
// Fails only when the job cannot be posted.
using RunOnMain = std::function<Result<void>(std::function<void()> job)>;
// Installs a menu as the desktop's application menu; called on the main thread.
using InstallAppMenu = std::function<Result<void>(const Menu& menu)>;
// Takes the application menu off the desktop; called on the main thread.
using RemoveAppMenu = std::function<void()>;

// Makes the menu the application menu and returns the previous one, which leaves the stash;
// the new one enters it. The desktop work goes through run_on_main with no lock held. A failing
// installation is ignored; only a job that cannot be posted is an error. When removing the old
// menu cannot be posted, nothing changes.
Result<std::optional<Menu>> replace_app_menu(MenuStash& stash, AppMenuSlot& slot, Menu menu,
                                             const RunOnMain& run_on_main, InstallAppMenu install,
                                             RemoveAppMenu remove);

}  // namespace vantorel
