// The application menu as plain values: menus, submenus and items, with the predefined item
// kinds, their default labels and shortcuts. The desktop layer turns a Menu into its own widgets.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "config/rgba_image.hpp"

namespace vantorel {

// The identifiers of the two submenus that the desktop lists windows and help under.
inline constexpr const char* kWindowSubmenuId = "vantorel.window-submenu";
inline constexpr const char* kHelpSubmenuId = "vantorel.help-submenu";

enum class Modifier : std::uint8_t { Command = 1, Shift = 2, Option = 4, Control = 8 };

// A keyboard shortcut in the product's terms; the desktop maps Command to its primary modifier.
struct Shortcut {
  std::uint8_t modifiers = 0;  // Modifier bits
  std::string key;             // a single lower-case character, e.g. "w"
  bool has(Modifier m) const { return (modifiers & static_cast<std::uint8_t>(m)) != 0; }
  bool operator==(const Shortcut&) const = default;
};

enum class PredefinedKind {
  Separator,
  Copy,
  Cut,
  Paste,
  SelectAll,
  Undo,
  Redo,
  Minimize,
  Maximize,
  Fullscreen,
  Hide,
  HideOthers,
  ShowAll,
  CloseWindow,
  Quit,
  About,
  Services,
  BringAllToFront,
};

struct AboutMetadata {
  std::optional<std::string> name;
  std::optional<std::string> version;
  std::optional<std::string> short_version;
  std::optional<std::vector<std::string>> authors;
  std::optional<std::string> comments;
  std::optional<std::string> copyright;
  std::optional<std::string> license;
  std::optional<std::string> website;
  std::optional<std::string> website_label;
  std::optional<std::string> credits;
  bool operator==(const AboutMetadata&) const = default;
};

struct PredefinedItem {
  std::string id;
  PredefinedKind kind = PredefinedKind::Separator;
  std::optional<std::string> label;  // absent: the kind's default label
  std::optional<Shortcut> shortcut;  // absent: the kind's default shortcut
  bool enabled = true;
  std::optional<AboutMetadata> about;  // About items only
};

struct PlainItem {
  std::string id;
  std::string label;
  bool enabled = true;
  std::optional<Shortcut> shortcut;
};

struct CheckItem {
  std::string id;
  std::string label;
  bool enabled = true;
  bool checked = false;
  std::optional<Shortcut> shortcut;
};

// A plain item with a picture beside its label: pixels of its own, or a named icon of the
// desktop's theme.
struct IconItem {
  std::string id;
  std::string label;
  bool enabled = true;
  std::optional<Shortcut> shortcut;
  std::optional<RgbaImage> icon;
  std::optional<std::string> icon_name;
};

struct Submenu;
using MenuEntry = std::variant<Submenu, PredefinedItem, PlainItem, CheckItem, IconItem>;

struct Submenu {
  std::string id;
  std::string title;
  bool enabled = true;
  std::vector<MenuEntry> entries;
};

struct Menu {
  std::string id;
  std::vector<MenuEntry> entries;
};

// The next identifier of the process-wide counter (starting at 1), in decimal.
std::string next_menu_id();

// Removes keyboard-mnemonic ampersands: a single "&" is dropped, "&&" stands for one "&".
std::string strip_mnemonics(std::string_view label);

// The kind's label before mnemonic removal, with {app name} filled in for About, Hide and Quit.
std::string raw_default_label(PredefinedKind kind, std::string_view app_display_name);

// The label the desktop shows: the item's own or the kind's default, mnemonics removed.
std::string display_label(const PredefinedItem& item, std::string_view app_display_name);

std::optional<Shortcut> default_shortcut(PredefinedKind kind);

}  // namespace vantorel
