#include "shell/menu.hpp"

#include <atomic>
#include <cstdint>
#include <optional>
#include <utility>

namespace vantorel {
namespace {

std::string_view trim(std::string_view text) {
  constexpr std::string_view kSpace = " \t\n\v\f\r";
  const std::size_t first = text.find_first_not_of(kSpace);
  if (first == std::string_view::npos)
    return {};
  return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

std::string with_app_name(std::string_view prefix, std::string_view app_display_name) {
  std::string label(prefix);
  label += app_display_name;
  return std::string(trim(label));
}

Shortcut command(std::string key) {
  return Shortcut{static_cast<std::uint8_t>(Modifier::Command), std::move(key)};
}

Shortcut command_and(Modifier extra, std::string key) {
  return Shortcut{static_cast<std::uint8_t>(static_cast<std::uint8_t>(Modifier::Command) |
                                            static_cast<std::uint8_t>(extra)),
                  std::move(key)};
}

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

std::string next_menu_id() {
  // One counter for the whole process, so identifiers stay unique across every menu made.
  static std::atomic<std::uint32_t> counter{1};
  return std::to_string(counter.fetch_add(1, std::memory_order_relaxed));
}

std::string strip_mnemonics(std::string_view label) {
  std::string out;
  out.reserve(label.size());
  for (std::size_t i = 0; i < label.size(); ++i) {
    if (label[i] != '&') {
      out.push_back(label[i]);
    } else if (i + 1 < label.size() && label[i + 1] == '&') {
      out.push_back('&');
      ++i;
    }
  }
  return out;
}

std::string raw_default_label(PredefinedKind kind, std::string_view app_display_name) {
  switch (kind) {
    case PredefinedKind::Separator:
      return "";
    case PredefinedKind::Copy:
      return "&Copy";
    case PredefinedKind::Cut:
      return "Cu&t";
    case PredefinedKind::Paste:
      return "&Paste";
    case PredefinedKind::SelectAll:
      return "Select &All";
    case PredefinedKind::Undo:
      return "Undo";
    case PredefinedKind::Redo:
      return "Redo";
    case PredefinedKind::Minimize:
      return "&Minimize";
    case PredefinedKind::Maximize:
      return "Zoom";
    case PredefinedKind::Fullscreen:
      return "Toggle Full Screen";
    case PredefinedKind::Hide:
      return with_app_name("Hide ", app_display_name);
    case PredefinedKind::HideOthers:
      return "Hide Others";
    case PredefinedKind::ShowAll:
      return "Show All";
    case PredefinedKind::CloseWindow:
      return "C&lose Window";
    case PredefinedKind::Quit:
      return with_app_name("Quit ", app_display_name);
    case PredefinedKind::About:
      return with_app_name("About ", app_display_name);
    case PredefinedKind::Services:
      return "Services";
    case PredefinedKind::BringAllToFront:
      return "Bring All to Front";
  }
  return "";
}

std::string display_label(const PredefinedItem& item, std::string_view app_display_name) {
  if (item.label)
    return strip_mnemonics(*item.label);
  return strip_mnemonics(raw_default_label(item.kind, app_display_name));
}

std::optional<Shortcut> default_shortcut(PredefinedKind kind) {
  switch (kind) {
    case PredefinedKind::Copy:
      return command("c");
    case PredefinedKind::Cut:
      return command("x");
    case PredefinedKind::Paste:
      return command("v");
    case PredefinedKind::SelectAll:
      return command("a");
    case PredefinedKind::Undo:
      return command("z");
    case PredefinedKind::Redo:
      return command_and(Modifier::Shift, "z");
    case PredefinedKind::Minimize:
      return command("m");
    case PredefinedKind::Fullscreen:
      return command_and(Modifier::Control, "f");
    case PredefinedKind::Hide:
      return command("h");
    case PredefinedKind::HideOthers:
      return command_and(Modifier::Option, "h");
    case PredefinedKind::CloseWindow:
      return command("w");
    case PredefinedKind::Quit:
      return command("q");
    case PredefinedKind::Separator:
    case PredefinedKind::Maximize:
    case PredefinedKind::ShowAll:
    case PredefinedKind::About:
    case PredefinedKind::Services:
    case PredefinedKind::BringAllToFront:
      return std::nullopt;
  }
  return std::nullopt;
}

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
