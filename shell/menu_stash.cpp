#include "shell/menu_stash.hpp"

#include <utility>
#include <variant>

#include "base/log.hpp"

namespace vantorel {
namespace {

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
  std::lock_guard lock(mutex_);
  std::string id = menu.id;
  menus_.insert_or_assign(std::move(id), std::move(menu));
}

std::optional<Menu> MenuStash::unstash(const std::string& id) {
  std::lock_guard lock(mutex_);
  const auto it = menus_.find(id);
  if (it == menus_.end())
    return std::nullopt;
  Menu menu = std::move(it->second);
  menus_.erase(it);
  return menu;
}

std::optional<Menu> MenuStash::find(const std::string& id) const {
  std::lock_guard lock(mutex_);
  const auto it = menus_.find(id);
  if (it == menus_.end())
    return std::nullopt;
  return it->second;
}

std::optional<MenuEntry> MenuStash::find_item(const std::string& item_id) const {
  std::lock_guard lock(mutex_);
  for (const auto& [id, menu] : menus_) {
    if (const MenuEntry* entry = vantorel::find_item(menu, item_id))
      return *entry;
  }
  return std::nullopt;
}

bool MenuStash::contains(const std::string& id) const {
  std::lock_guard lock(mutex_);
  return menus_.contains(id);
}

std::optional<Menu> AppMenuSlot::current() const {
  std::lock_guard lock(mutex_);
  return menu_;
}

bool AppMenuSlot::has_menu() const {
  std::lock_guard lock(mutex_);
  return menu_.has_value();
}

std::optional<Menu> AppMenuSlot::take() {
  std::lock_guard lock(mutex_);
  return std::exchange(menu_, std::nullopt);
}

void AppMenuSlot::put(Menu menu) {
  std::lock_guard lock(mutex_);
  menu_ = std::move(menu);
}

const MenuEntry* find_item(const Menu& menu, const std::string& id) {
  return find_in(menu.entries, id);
}

Result<std::optional<Menu>> replace_app_menu(MenuStash& stash, AppMenuSlot& slot, Menu menu,
                                             const RunOnMain& run_on_main, InstallAppMenu install,
                                             RemoveAppMenu remove) {
  // Each step takes the slot's lock on its own; the desktop is only reached through
  // run_on_main, which may run the job at once on this thread and must not find a lock held.
  if (slot.has_menu()) {
    if (Result<void> posted = run_on_main(std::move(remove)); !posted)
      return posted.error();
  }
  std::optional<Menu> previous = slot.take();
  if (previous)
    stash.unstash(previous->id);

  stash.stash(menu);
  slot.put(menu);

  Result<void> posted =
      run_on_main([install = std::move(install), menu = std::move(menu)]() mutable {
        if (Result<void> installed = install(menu); !installed) {
          // The menu stays the application menu in the shell's books either way; the desktop
          // keeps whatever it showed.
          log::debug("installing the application menu failed: " + installed.error().message);
        }
      });
  if (!posted)
    return posted.error();
  return previous;
}

}  // namespace vantorel
