// Menus and items that pages build through the menu commands. They form a graph of shared
// nodes: one item may stand in several menus, and a change to it shows in every one. Each node
// is also a resource, kept by rid in a resource table. A snapshot turns a menu node into the
// plain Menu that the desktop shows and the shell stashes.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/result.hpp"
#include "desktop/menu_model.hpp"
#include "shell/resource_table.hpp"

namespace vantorel {

// The kinds a page names when it makes a node.
enum class MenuNodeKind { Menu, Submenu, MenuItem, Predefined, Check, Icon };

std::string_view to_string(MenuNodeKind kind);
std::optional<MenuNodeKind> menu_node_kind(std::string_view name);
// The predefined item kinds by name: "Copy", "SelectAll", "CloseWindow", ...
std::optional<PredefinedKind> predefined_kind(std::string_view name);

class MenuNode : public Resource {
 public:
  MenuNode(MenuNodeKind kind, std::string id) : kind_(kind), id_(std::move(id)) {}
  std::string name() const override { return "menu"; }

  MenuNodeKind kind() const { return kind_; }
  const std::string& id() const { return id_; }
  // Menus and submenus hold entries; only they can be appended to.
  bool holds_items() const { return kind_ == MenuNodeKind::Menu || kind_ == MenuNodeKind::Submenu; }

  std::string text;  // a submenu's title, an item's label; a predefined item's own label if set
  bool has_text = false;  // predefined items without a text of their own take the kind's
  bool enabled = true;
  bool checked = false;  // check items
  std::optional<Shortcut> accelerator;
  PredefinedKind predefined = PredefinedKind::Separator;  // predefined items
  std::optional<AboutMetadata> about;                     // About items
  std::optional<RgbaImage> icon;                          // icon items
  std::optional<std::string> icon_name;                   // icon items
  std::vector<std::shared_ptr<MenuNode>> items;           // menus and submenus
  ResourceId rid = 0;  // where the node was kept when it was made

 private:
  const MenuNodeKind kind_;
  const std::string id_;
};

// Whether `node` is `tree` or stands anywhere below it: appending `tree` to `node` would then
// make a menu that contains itself.
bool contains(const MenuNode& tree, const MenuNode& node);

// The node with the identifier at any depth below the menu (not the menu itself); nullptr when
// there is none.
std::shared_ptr<MenuNode> find_below(const MenuNode& menu, const std::string& id);

// The menu as the desktop shows it. Only menu nodes have a snapshot.
Menu snapshot(const MenuNode& menu);

// The nodes of a menu made by the shell (the default menu), with the same identifiers. Every
// node made is passed to `made`, outermost first.
std::shared_ptr<MenuNode> nodes_of(
    const Menu& menu, const std::function<void(const std::shared_ptr<MenuNode>&)>& made);

// A shortcut written as "CmdOrCtrl+Shift+K": modifiers ("Command"/"Cmd", "CommandOrControl"/
// "CmdOrCtrl", "Control"/"Ctrl", "Alt"/"Option", "Shift", any case) and one character, joined
// by "+". Command and CommandOrControl both mean this desktop's primary modifier.
Result<Shortcut> parse_accelerator(std::string_view text);

}  // namespace vantorel
