/*
 * Keeps menus by identifier and finds entries by walking each menu depth first, submenus included.
 * Lookups on the stash hand out copies, which outlast a later replacement or removal of the menu;
 * the free find_item instead returns a pointer into the menu it was given.
 */
#include "shell/menu_stash.hpp"

#include <utility>
#include <variant>

namespace vantorel {
namespace {

// The lambda's explicit return type keeps this a reference; a deduced one would copy the string
// and leave the caller's reference dangling.
const std::string& id_of(const MenuEntry& entry) {
  return std::visit([](const auto& e) -> const std::string& { return e.id; }, entry);
}

const MenuEntry* find_in(const std::vector<MenuEntry>& entries, const std::string& id) {
  for (const MenuEntry& entry : entries) {
    if (id_of(entry) == id)
      return &entry;
    if (const auto* sub = std::get_if<Submenu>(&entry)) {
      if (const MenuEntry* found = find_in(sub->entries, id))
        return found;
    }
  }
  return nullptr;
}

}  // namespace

void MenuStash::stash(Menu menu) {
  // Copied, so that the key does not refer into the menu being moved from.
  std::string id = menu.id;
  menus_.insert_or_assign(std::move(id), std::move(menu));
}

std::optional<Menu> MenuStash::unstash(const std::string& id) {
  const auto it = menus_.find(id);
  if (it == menus_.end())
    return std::nullopt;
  Menu menu = std::move(it->second);
  menus_.erase(it);
  return menu;
}

std::optional<Menu> MenuStash::find(const std::string& id) const {
  const auto it = menus_.find(id);
  if (it == menus_.end())
    return std::nullopt;
  return it->second;
}

std::optional<MenuEntry> MenuStash::find_item(const std::string& item_id) const {
  for (const auto& [id, menu] : menus_) {
    // Qualified because the member function of the same name hides the free one.
    if (const MenuEntry* entry = vantorel::find_item(menu, item_id))
      return *entry;
  }
  return std::nullopt;
}

bool MenuStash::contains(const std::string& id) const {
  return menus_.contains(id);
}

const MenuEntry* find_item(const Menu& menu, const std::string& id) {
  return find_in(menu.entries, id);
}

}  // namespace vantorel
