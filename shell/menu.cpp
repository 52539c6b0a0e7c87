#include "shell/menu.hpp"

#include <cstdint>
#include <optional>
#include <utility>

namespace vantorel {
namespace {

PredefinedItem predefined(PredefinedKind kind) {
  PredefinedItem item;
  item.id = next_menu_id();
  item.kind = kind;
  return item;
}

MenuEntry item(PredefinedKind kind) {
  return predefined(kind);
}

// A submenu of entries made before it: its counter identifier is drawn after theirs, whatever
// order the compiler evaluates the arguments in, since it is drawn here in the body.
Submenu submenu(std::string title, std::vector<MenuEntry> entries,
                std::optional<std::string> fixed_id = std::nullopt) {
  Submenu menu;
  menu.id = fixed_id ? std::move(*fixed_id) : next_menu_id();
  menu.title = std::move(title);
  menu.entries = std::move(entries);
  return menu;
}

}  // namespace

Result<Menu> build_default_menu(const PackageIdentity& identity, const SettingsRecord& settings) {
  AboutMetadata about;
  about.name = identity.name;
  about.version = identity.version.to_string();
  about.copyright = settings.bundle.copyright;
  if (settings.bundle.publisher)
    about.authors = std::vector<std::string>{*settings.bundle.publisher};

  PredefinedItem about_item = predefined(PredefinedKind::About);
  about_item.about = std::move(about);

  // Items carry no label or shortcut of their own: the kind's defaults apply. Only the Window
  // and Help submenus get fixed identifiers, so the desktop can find them in any menu. Each
  // submenu is made after its items and the menu after its submenus, so counter identifiers
  // follow that order (the elements of a braced list are made from left to right).
  using K = PredefinedKind;
  Menu menu;
  menu.entries = {
      submenu(identity.name,
              {std::move(about_item), item(K::Separator), item(K::Services), item(K::Separator),
               item(K::Hide), item(K::HideOthers), item(K::Separator), item(K::Quit)}),
      submenu("File", {item(K::CloseWindow)}),
      submenu("Edit", {item(K::Undo), item(K::Redo), item(K::Separator), item(K::Cut),
                       item(K::Copy), item(K::Paste), item(K::SelectAll)}),
      submenu("View", {item(K::Fullscreen)}),
      submenu("Window",
              {item(K::Minimize), item(K::Maximize), item(K::Separator), item(K::CloseWindow)},
              kWindowSubmenuId),
      submenu("Help", {}, kHelpSubmenuId),
  };
  menu.id = next_menu_id();
  return menu;
}

}  // namespace vantorel
