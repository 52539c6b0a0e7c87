// Every menu the shell made, by identifier, so that an item chosen in any of them (the About
// item above all) can be found again. The shell's menus (shell_menus.hpp) own the one stash.
// Main thread only, as is everything that touches menus.
#pragma once

#include <map>
#include <optional>
#include <string>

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
  std::map<std::string, Menu> menus_;
};

// The entry of a menu, at any depth, with the identifier; nullptr when there is none.
const MenuEntry* find_item(const Menu& menu, const std::string& id);

}  // namespace vantorel
