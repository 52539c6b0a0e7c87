/*
 * Converts between the shared menu nodes and the plain menu values, and reads the names and
 * shortcuts that describe items. snapshot and entry_of walk a node graph downwards and write it
 * out as entries; the result holds no nodes, so a later change to a text or an items list needs a
 * new snapshot. nodes_of and node_of go the other way and hand each fresh node to a callback.
 * These walks, like contains and find_below, do not mark visited nodes, so they end only while no
 * menu stands below itself.
 */
#include "commands/menu_nodes.hpp"

#include <array>
#include <cctype>
#include <functional>
#include <optional>
#include <utility>
#include <variant>

namespace vantorel {
namespace {

// Names match exactly, case included: "Submenu" is known, "submenu" is not. A kind without a row
// here would make to_string fall back to "MenuItem".
constexpr std::array<std::pair<MenuNodeKind, std::string_view>, 6> kNodeKinds{{
    {MenuNodeKind::Menu, "Menu"},
    {MenuNodeKind::Submenu, "Submenu"},
    {MenuNodeKind::MenuItem, "MenuItem"},
    {MenuNodeKind::Predefined, "Predefined"},
    {MenuNodeKind::Check, "Check"},
    {MenuNodeKind::Icon, "Icon"},
}};

constexpr std::array<std::pair<PredefinedKind, std::string_view>, 18> kPredefinedKinds{{
    {PredefinedKind::Separator, "Separator"},
    {PredefinedKind::Copy, "Copy"},
    {PredefinedKind::Cut, "Cut"},
    {PredefinedKind::Paste, "Paste"},
    {PredefinedKind::SelectAll, "SelectAll"},
    {PredefinedKind::Undo, "Undo"},
    {PredefinedKind::Redo, "Redo"},
    {PredefinedKind::Minimize, "Minimize"},
    {PredefinedKind::Maximize, "Maximize"},
    {PredefinedKind::Fullscreen, "Fullscreen"},
    {PredefinedKind::Hide, "Hide"},
    {PredefinedKind::HideOthers, "HideOthers"},
    {PredefinedKind::ShowAll, "ShowAll"},
    {PredefinedKind::CloseWindow, "CloseWindow"},
    {PredefinedKind::Quit, "Quit"},
    {PredefinedKind::About, "About"},
    {PredefinedKind::Services, "Services"},
    {PredefinedKind::BringAllToFront, "BringAllToFront"},
}};

// The words must stay in lower case, since parse_accelerator lowers the page's text before it
// compares. Several words share one modifier, so the table is read from word to modifier only.
constexpr std::array<std::pair<std::string_view, Modifier>, 9> kModifiers{{
    {"command", Modifier::Command},
    {"cmd", Modifier::Command},
    {"commandorcontrol", Modifier::Command},
    {"cmdorctrl", Modifier::Command},
    {"control", Modifier::Control},
    {"ctrl", Modifier::Control},
    {"alt", Modifier::Option},
    {"option", Modifier::Option},
    {"shift", Modifier::Shift},
}};

// Lookups in the tables of names above, both ways.
template <class Value, std::size_t N>
std::optional<std::string_view> name_of(
    const std::array<std::pair<Value, std::string_view>, N>& table, Value value) {
  for (const auto& [v, name] : table) {
    if (v == value)
      return name;
  }
  return std::nullopt;
}

template <class Value, std::size_t N>
std::optional<Value> value_of(const std::array<std::pair<Value, std::string_view>, N>& table,
                              std::string_view name) {
  for (const auto& [value, n] : table) {
    if (n == name)
      return value;
  }
  return std::nullopt;
}

std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Writes one node, and for a submenu the whole tree below it, as the entry type of its kind. An
// item that stands in two submenus is written out twice, once under each.
MenuEntry entry_of(const MenuNode& node) {
  switch (node.kind()) {
    // A menu placed inside another menu has no entry type of its own, so it becomes a Submenu with
    // its text as the title.
    case MenuNodeKind::Menu:
    case MenuNodeKind::Submenu: {
      Submenu submenu{node.id(), node.text, node.enabled, {}};
      for (const auto& item : node.items)
        submenu.entries.push_back(entry_of(*item));
      return submenu;
    }
    case MenuNodeKind::Predefined: {
      PredefinedItem item{node.id(),        node.predefined, std::nullopt,
                          node.accelerator, node.enabled,    node.about};
      // The label stays unset without has_text, which keeps "no label given" apart from a label
      // that is the empty string.
      if (node.has_text)
        item.label = node.text;
      return item;
    }
    case MenuNodeKind::MenuItem:
      return PlainItem{node.id(), node.text, node.enabled, node.accelerator};
    case MenuNodeKind::Check:
      return CheckItem{node.id(), node.text, node.enabled, node.checked, node.accelerator};
    case MenuNodeKind::Icon:
      return IconItem{node.id(),        node.text, node.enabled,
                      node.accelerator, node.icon, node.icon_name};
  }
  return PlainItem{node.id(), node.text, node.enabled, node.accelerator};
}

// Builds the node for one entry and, through recursion, for the entries of a submenu. The last
// branch takes whatever the others do not, which is IconItem, so a new entry type needs a branch
// before it.
std::shared_ptr<MenuNode> node_of(
    const MenuEntry& entry, const std::function<void(const std::shared_ptr<MenuNode>&)>& made) {
  return std::visit(
      [&](const auto& e) -> std::shared_ptr<MenuNode> {
        using E = std::decay_t<decltype(e)>;
        std::shared_ptr<MenuNode> node;
        if constexpr (std::is_same_v<E, Submenu>) {
          node = std::make_shared<MenuNode>(MenuNodeKind::Submenu, e.id);
          node->text = e.title;
          // Called before the children are built, which gives the outermost-first order: for a
          // submenu A holding B, the callback gets A, still without items, and then B.
          made(node);
          for (const auto& child : e.entries)
            node->items.push_back(node_of(child, made));
        } else if constexpr (std::is_same_v<E, PredefinedItem>) {
          node = std::make_shared<MenuNode>(MenuNodeKind::Predefined, e.id);
          node->predefined = e.kind;
          node->has_text = e.label.has_value();
          node->text = e.label.value_or("");
          node->accelerator = e.shortcut;
          node->about = e.about;
          made(node);
        } else if constexpr (std::is_same_v<E, PlainItem>) {
          node = std::make_shared<MenuNode>(MenuNodeKind::MenuItem, e.id);
          node->text = e.label;
          node->accelerator = e.shortcut;
          made(node);
        } else if constexpr (std::is_same_v<E, CheckItem>) {
          node = std::make_shared<MenuNode>(MenuNodeKind::Check, e.id);
          node->text = e.label;
          node->checked = e.checked;
          node->accelerator = e.shortcut;
          made(node);
        } else {
          node = std::make_shared<MenuNode>(MenuNodeKind::Icon, e.id);
          node->text = e.label;
          node->accelerator = e.shortcut;
          node->icon = e.icon;
          node->icon_name = e.icon_name;
          made(node);
        }
        // Shared by all entry types, and set after the callback has run, which therefore still
        // sees the default of true.
        node->enabled = e.enabled;
        return node;
      },
      entry);
}

}  // namespace

std::string_view to_string(MenuNodeKind kind) {
  return name_of(kNodeKinds, kind).value_or("MenuItem");
}

std::optional<MenuNodeKind> menu_node_kind(std::string_view name) {
  return value_of(kNodeKinds, name);
}

std::optional<PredefinedKind> predefined_kind(std::string_view name) {
  return value_of(kPredefinedKinds, name);
}

// Compares addresses, not identifiers, so two nodes with equal identifiers stay distinct.
bool contains(const MenuNode& tree, const MenuNode& node) {
  if (&tree == &node)
    return true;
  for (const auto& item : tree.items) {
    if (contains(*item, node))
      return true;
  }
  return false;
}

// Goes depth first in menu order: an item is tested before the items below it, and those before
// its next sibling. With duplicate identifiers the first in that order wins.
std::shared_ptr<MenuNode> find_below(const MenuNode& menu, const std::string& id) {
  for (const auto& item : menu.items) {
    if (item->id() == id)
      return item;
    if (auto found = find_below(*item, id))
      return found;
  }
  return nullptr;
}

// Only the identifier and entries of the root are carried over; its text and enabled flag have no
// place in a Menu.
Menu snapshot(const MenuNode& menu) {
  Menu out{menu.id(), {}};
  for (const auto& item : menu.items)
    out.entries.push_back(entry_of(*item));
  return out;
}

std::shared_ptr<MenuNode> nodes_of(
    const Menu& menu, const std::function<void(const std::shared_ptr<MenuNode>&)>& made) {
  auto root = std::make_shared<MenuNode>(MenuNodeKind::Menu, menu.id);
  made(root);
  for (const auto& entry : menu.entries)
    root->items.push_back(node_of(entry, made));
  return root;
}

// Strips one modifier after another from the front until no joining plus is left; the remainder is
// the key. "CmdOrCtrl+Shift+K" is cut at 9, then "Shift+K" at 5, which leaves "K", stored as "k".
Result<Shortcut> parse_accelerator(std::string_view text) {
  Shortcut shortcut;
  std::string_view rest = text;
  while (true) {
    // Searching from 1 also makes "Ctrl++" work: after "Ctrl" the rest is "+", which is taken as
    // the key. "Ctrl+" leaves an empty rest and fails below.
    const std::size_t plus = rest.find('+', 1);  // a lone "+" is the key itself
    if (plus == std::string_view::npos)
      break;
    const std::string word = lower(rest.substr(0, plus));
    bool known = false;
    for (const auto& [name, modifier] : kModifiers) {
      if (word == name) {
        // Combining bits lets modifiers come in any order and makes a repeated one harmless.
        shortcut.modifiers |= static_cast<std::uint8_t>(modifier);
        known = true;
      }
    }
    if (!known)
      return fail("`" + std::string(text) + "` has the unknown modifier `" +
                  std::string(rest.substr(0, plus)) + "`");
    rest.remove_prefix(plus + 1);
  }
  // The size test refuses names such as "F5" and characters of several bytes; isgraph refuses a
  // space. Without the cast, a negative char would be undefined behaviour in isgraph.
  const bool printable = rest.size() == 1 && std::isgraph(static_cast<unsigned char>(rest[0]));
  if (!printable) {
    return fail("`" + std::string(text) +
                "` does not end in one key: a letter, a digit or a punctuation mark");
  }
  shortcut.key = lower(rest);
  return shortcut;
}

}  // namespace vantorel
