/*
 * Lets pages build menus out of nodes, change them, and show them as the application menu, a
 * window's menu or a pop-up. Each node is owned by the resource table of the web view that made it
 * and by the menus that hold it; the group's shared state keeps only weak pointers. The shell is
 * given snapshots, not nodes, so a change to a node is seen only when show_changes hands over a
 * new snapshot. Menu events come back with an item id, which the state turns into a node again.
 */
#include "commands/menu_group.hpp"

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "commands/arguments.hpp"
#include "commands/image_group.hpp"
#include "commands/menu_nodes.hpp"
#include "commands/resources_group.hpp"
#include "commands/target.hpp"
#include "shell/command_context.hpp"
#include "shell/menu.hpp"

namespace vantorel {
namespace {

using json = nlohmann::json;
using Args = const Arguments&;
using Call = const CommandCall&;
using Node = std::shared_ptr<MenuNode>;

// What the group keeps for the run. Commands and menu events both arrive on the main thread,
// which is the only thread that touches menu nodes.
struct MenuState {
  // Weak, so the map keeps no node alive: a lookup must lock the pointer and allow for null. An
  // expired entry counts as a free id in make_node.
  std::map<std::string, std::weak_ptr<MenuNode>> by_id;  // every node pages made
  // Once the page's menu is freed this locks to null, and show_changes leaves the application menu
  // as it stands.
  std::weak_ptr<MenuNode> app_menu;                      // when a page's menu is the app menu
  // Entries are written by set_as_window_menu and dropped by show_changes when the menu or the
  // window is gone.
  std::map<std::string, std::weak_ptr<MenuNode>> window_menus;  // by window label
};
using State = std::shared_ptr<MenuState>;

// The form in which pages are told of a node. The rid is the one keep wrote, so a node must pass
// through keep before it is described.
json describe(const MenuNode& node) {
  return json{{"rid", node.rid}, {"id", node.id()}, {"kind", to_string(node.kind())}};
}

// Gives a finished node its rid and makes its id known. The table takes shared ownership, while
// by_id only points at the node; the rid can be set only after add, which hands it out.
Node keep(CommandContext& shell, Call call, MenuState& state, Node node) {
  node->rid = table_for(shell, call)->add(node);
  state.by_id[node->id()] = node;
  return node;
}

Result<Node> node_argument(CommandContext& shell, Call call, Args args, const std::string& key) {
  return resource_argument<MenuNode>(shell, call, args, key, "menu or menu item");
}

// For commands that work on a node's list of items: any other kind is refused here, so callers may
// use the items without a check of their own.
Result<Node> menu_argument(CommandContext& shell, Call call, Args args) {
  auto node = VANTOREL_TRY(node_argument(shell, call, args, "rid"));
  if (!node->holds_items()) {
    return args.invalid("rid", "the " + std::string(to_string(node->kind())) + " `" + node->id() +
                                   "` holds no items; only a Menu or a Submenu does");
  }
  return node;
}

// Declared ahead because make_node and items_argument call each other: a new Submenu may bring
// items, which may be new Submenus in turn.
Result<Node> make_node(CommandContext& shell, Call call, MenuState& state, MenuNodeKind kind,
                       const Arguments& options);

// The items a command adds: existing nodes by rid, or option objects with a `kind` to make new
// ones. None may be a Menu (a Submenu stands inside a menu) or contain the menu they go into.
Result<std::vector<Node>> items_argument(CommandContext& shell, Call call, MenuState& state,
                                         Args args, const MenuNode* into) {
  // The nodes are gathered in a list of their own and the menu is not touched here, so an entry
  // that fails halfway leaves the menu's items as they were.
  const auto list = VANTOREL_TRY(args.required<std::vector<json>>("items"));
  std::vector<Node> items;
  for (const auto& entry : list) {
    Node item;
    if (entry.is_number_unsigned()) {
      // node_argument reads a rid from a named member, so the bare number is wrapped in an object:
      // 7 becomes {"items": 7}.
      const Arguments by_rid(args.command(), json{{"items", entry}});
      item = VANTOREL_TRY(node_argument(shell, call, by_rid, "items"));
    } else if (entry.is_object()) {
      const Arguments options(args.command(), entry);
      const auto kind_name = VANTOREL_TRY(options.required<std::string>("kind"));
      const auto kind = menu_node_kind(kind_name);
      if (!kind)
        return args.invalid("items", "there is no kind of menu entry `" + kind_name + "`");
      // An entry with `items` of its own makes those first, so a whole tree can come in one
      // command.
      item = VANTOREL_TRY(make_node(shell, call, state, *kind, options));
    } else {
      return args.invalid(
          "items",
          "expected the rid of an item or the options of a new one, found " + entry.dump());
    }
    if (item->kind() == MenuNodeKind::Menu) {
      return args.invalid("items", "the Menu `" + item->id() +
                                       "` cannot stand inside another menu; make it a Submenu");
    }
    // Nodes own their items through shared pointers, so a loop would keep its nodes alive for
    // good. If A holds B, adding A to B is refused. A node still being made passes null, since no
    // existing node can hold it yet.
    if (into != nullptr && contains(*item, *into)) {
      return args.invalid("items", "the " + std::string(to_string(item->kind())) + " `" +
                                       item->id() + "` holds `" + into->id() +
                                       "` and cannot go into it");
    }
    items.push_back(std::move(item));
  }
  return items;
}

// Each detail may be left out, so an empty object is accepted and gives an About item without
// details.
Result<AboutMetadata> about_argument(const Arguments& options) {
  AboutMetadata about;
  about.name = VANTOREL_TRY(options.optional<std::string>("name"));
  about.version = VANTOREL_TRY(options.optional<std::string>("version"));
  about.short_version = VANTOREL_TRY(options.optional<std::string>("shortVersion"));
  about.authors = VANTOREL_TRY(options.optional<std::vector<std::string>>("authors"));
  about.comments = VANTOREL_TRY(options.optional<std::string>("comments"));
  about.copyright = VANTOREL_TRY(options.optional<std::string>("copyright"));
  about.license = VANTOREL_TRY(options.optional<std::string>("license"));
  about.website = VANTOREL_TRY(options.optional<std::string>("website"));
  about.website_label = VANTOREL_TRY(options.optional<std::string>("websiteLabel"));
  about.credits = VANTOREL_TRY(options.optional<std::string>("credits"));
  return about;
}

// Serves both a new Icon item and the set_icon command. The two members describe the whole
// picture: whatever is left out is cleared, so a call with neither `icon` nor `iconName` takes the
// picture away.
Result<void> set_icon(CommandContext& shell, Call call, MenuNode& node, const Arguments& options) {
  const auto image = VANTOREL_TRY(options.optional<ResourceId>("icon"));
  const auto name = VANTOREL_TRY(options.optional<std::string>("iconName"));
  node.icon.reset();
  node.icon_name = name;
  if (image) {
    // The first read of `icon` only tells whether it was given; this one turns the rid into the
    // image.
    const auto found =
        VANTOREL_TRY(resource_argument<ImageResource>(shell, call, options, "icon", "image"));
    node.icon = found->image();
  }
  return {};
}

// Checks the options and fills in the node, then files it as the last step. A failure on the way
// drops this node before it has a rid or an entry in by_id, so its id stays free.
Result<Node> make_node(CommandContext& shell, Call call, MenuState& state, MenuNodeKind kind,
                       const Arguments& options) {
  // The argument of value_or is evaluated in any case, so a fresh id is drawn even when the page
  // names its own.
  auto id = VANTOREL_TRY(options.optional<std::string>("id")).value_or(next_menu_id());
  // A menu event names its item by id alone, so an id that belongs to a living node is refused.
  // Once that node is freed, the id may be used again.
  if (const auto taken = state.by_id.find(id);
      taken != state.by_id.end() && !taken->second.expired())
    return options.invalid("id", "a menu or menu item with the id `" + id + "` already exists");
  auto node = std::make_shared<MenuNode>(kind, std::move(id));
  if (const auto text = VANTOREL_TRY(options.optional<std::string>("text"))) {
    if (kind == MenuNodeKind::Menu)
      return options.invalid("text", "a Menu has no text; its Submenus have titles");
    node->text = *text;
    // Tells an empty text the page chose from no text at all; the text command relies on it for
    // predefined items.
    node->has_text = true;
  }
  node->enabled = VANTOREL_TRY(options.optional<bool>("enabled")).value_or(true);
  // The test is on the member being there, not on its value: `checked: false` on a Submenu is
  // refused too.
  if (const auto checked = VANTOREL_TRY(options.optional<bool>("checked"))) {
    if (kind != MenuNodeKind::Check)
      return options.invalid("checked", "only a Check item has a check mark");
    node->checked = *checked;
  }
  if (const auto accelerator = VANTOREL_TRY(options.optional<std::string>("accelerator"))) {
    auto shortcut = parse_accelerator(*accelerator);
    if (!shortcut)
      return options.invalid("accelerator", shortcut.error().message);
    node->accelerator = std::move(*shortcut);
  }
  // Only a Predefined node reads `item`, and there it is required; the other kinds pass over it
  // and `about`.
  if (kind == MenuNodeKind::Predefined) {
    const auto item = VANTOREL_TRY(options.required<std::string>("item"));
    const auto predefined = predefined_kind(item);
    if (!predefined)
      return options.invalid("item", "there is no predefined item `" + item + "`");
    node->predefined = *predefined;
    if (const auto about = VANTOREL_TRY(options.optional<json>("about"))) {
      // Details on another predefined item, such as a separator, are refused rather than dropped
      // without a word.
      if (*predefined != PredefinedKind::About || !about->is_object())
        return options.invalid("about", "only an About item takes an object of About details");
      node->about = VANTOREL_TRY(about_argument(Arguments(options.command(), *about)));
    }
  }
  if (kind == MenuNodeKind::Icon)
    VANTOREL_TRY(set_icon(shell, call, *node, options));
  // This read only asks whether `items` is there; items_argument reads the list itself. The items
  // are made and filed before the node that holds them.
  if (VANTOREL_TRY(options.optional<json>("items"))) {
    if (!node->holds_items())
      return options.invalid("items", "only a Menu or a Submenu holds items");
    node->items = VANTOREL_TRY(items_argument(shell, call, state, options, nullptr));
  }
  return keep(shell, call, state, std::move(node));
}

// Shows the menus pages made again wherever they stand, after a change to one of their nodes.
void show_changes(CommandContext& shell, MenuState& state) {
  // The menus on show are snapshots taken earlier, so the application menu needs a new one even if
  // only a nested item changed.
  if (const auto menu = state.app_menu.lock()) {
    shell.menus().show_changed_app_menu(snapshot(*menu));
  }
  // The loop steps forward only for entries it keeps, because erase already returns the next one.
  // An entry goes when its menu was freed or its window no longer has an id.
  for (auto it = state.window_menus.begin(); it != state.window_menus.end();) {
    const auto menu = it->second.lock();
    const auto window = shell.window_id(it->first);
    if (!menu || !window) {
      it = state.window_menus.erase(it);
      continue;
    }
    (void)shell.menus().show_window_menu(*window, snapshot(*menu));
    ++it;
  }
}

// Builds a command that finds the node under `rid`, lets the given function alter it, and shows
// the menus again. If the function fails, its error is the answer and nothing is shown anew. The
// command holds the shared state, which therefore lives as long as the command does.
Command changing(const State& state,
                 std::function<Result<json>(CommandContext&, Call, Args, MenuNode&)> change) {
  return [state, change = std::move(change)](CommandContext& shell, Call call,
                                             Args args) -> Result<json> {
    auto node = VANTOREL_TRY(node_argument(shell, call, args, "rid"));
    auto result = VANTOREL_TRY(change(shell, call, args, *node));
    show_changes(shell, *state);
    return result;
  };
}

// The counterpart of changing for commands that only look: the node is const, so there is nothing
// to show again.
Command reading(std::function<Result<json>(CommandContext&, Args, const MenuNode&)> read) {
  return [read = std::move(read)](CommandContext& shell, Call call, Args args) -> Result<json> {
    const auto node = VANTOREL_TRY(node_argument(shell, call, args, "rid"));
    return read(shell, args, *node);
  };
}

// Where a pop-up goes: {x, y} in the web view, in logical points.
Result<std::optional<Position>> position_argument(Args args) {
  const auto at = VANTOREL_TRY(args.optional<json>("at"));
  if (!at)
    return std::optional<Position>();
  // For anything but an object, end() stands in for a missing member, so one test below covers
  // both cases. That test must compare with end() before it asks for the type, since end() may not
  // be dereferenced.
  const auto x = at->is_object() ? at->find("x") : at->end();
  const auto y = at->is_object() ? at->find("y") : at->end();
  if (x == at->end() || y == at->end() || !x->is_number() || !y->is_number())
    return args.invalid("at", "expected {\"x\": number, \"y\": number}, found " + at->dump());
  return std::optional<Position>(Position{x->get<double>(), y->get<double>()});
}

// Passes when the node's kind is in the list. Otherwise `what` ends the message, as in "has no
// check mark".
Result<void> only(Args args, const MenuNode& node, std::initializer_list<MenuNodeKind> kinds,
                  const std::string& what) {
  for (const auto kind : kinds) {
    if (node.kind() == kind)
      return {};
  }
  return args.invalid(
      "rid", "the " + std::string(to_string(node.kind())) + " `" + node.id() + "` has no " + what);
}

// Adds items at the position, or fails leaving the menu as it was.
Command adding(const State& state,
               std::function<Result<std::size_t>(Args, const MenuNode&)> position) {
  return [state, position = std::move(position)](CommandContext& shell, Call call,
                                                 Args args) -> Result<json> {
    auto menu = VANTOREL_TRY(menu_argument(shell, call, args));
    // The position is settled before any item is made, so a bad one leaves no new nodes behind. It
    // still holds afterwards, because items_argument does not alter this menu.
    const std::size_t at = VANTOREL_TRY(position(args, *menu));
    auto items = VANTOREL_TRY(items_argument(shell, call, *state, args, menu.get()));
    // The items go in as one block and keep their order: x and y put at 1 into a, b give a, x, y,
    // b.
    menu->items.insert(menu->items.begin() + static_cast<std::ptrdiff_t>(at), items.begin(),
                       items.end());
    show_changes(shell, *state);
    return json(nullptr);
  };
}

// Tells a page which menu it replaced. The snapshot carries only an id, so by_id is asked for the
// node; a page's menu that has since been freed is found no more and is answered with a null rid
// as well.
json previous_menu(const MenuState& state, const std::optional<Menu>& previous) {
  if (!previous)
    return nullptr;
  if (const auto it = state.by_id.find(previous->id); it != state.by_id.end()) {
    if (const auto node = it->second.lock())
      return describe(*node);
  }
  // The shell's own menu: pages hold no rid of it.
  return json{{"rid", nullptr}, {"id", previous->id}, {"kind", "Menu"}};
}

json set_as_app_menu(CommandContext& shell, MenuState& state, const Node& menu) {
  const auto previous = shell.menus().replace_app_menu(snapshot(*menu));
  json answer = previous_menu(state, previous);
  // From here on show_changes follows this menu, and changes to the one it replaced no longer
  // reach the application menu.
  state.app_menu = menu;
  return answer;
}

}  // namespace

CommandGroup menu_command_group() {
  // One state is shared by the event handler and the commands below; each lambda that needs it
  // holds its own reference.
  auto state = std::make_shared<MenuState>();
  CommandGroup group;
  group.name = "menu";
  group.on_event = [state](CommandContext& shell, const LifecycleEvent& event) {
    const auto* chosen = std::get_if<MenuEvent>(&event);
    if (chosen == nullptr)
      return;
    // An id may be unknown or its node already freed; both give null and end the handler without
    // an event to the pages.
    const auto it = state->by_id.find(chosen->item_id);
    const auto node = it != state->by_id.end() ? it->second.lock() : nullptr;
    if (!node)
      return;  // an item of the shell's own menu
    if (node->kind() == MenuNodeKind::Check) {
      // The mark is flipped here and shown again before the event goes out, so a page that asks
      // is_checked on hearing of the click gets the new value.
      node->checked = !node->checked;
      show_changes(shell, *state);
    }
    // Without a target the event is not aimed at one page; listeners tell items apart by the id in
    // the payload.
    shell.emit_event(std::string(kMenuEvent), json{{"id", node->id()}}, std::nullopt);
  };
  group.on_command = command_table({
      {"new",
       [state](CommandContext& shell, Call call, Args args) -> Result<json> {
         const auto kind_name = VANTOREL_TRY(args.required<std::string>("kind"));
         const auto kind = menu_node_kind(kind_name);
         if (!kind)
           return args.invalid("kind", "there is no kind of menu entry `" + kind_name + "`");
         // Options may be left out, which gives a node with a fresh id and defaults. A Predefined
         // node still fails then, as it needs `item`.
         const auto options = VANTOREL_TRY(args.optional<json>("options")).value_or(json::object());
         if (!options.is_object())
           return args.invalid("options", "expected an object, found " + options.dump());
         const auto node = VANTOREL_TRY(
             make_node(shell, call, *state, *kind, Arguments(args.command(), options)));
         return describe(*node);
       }},
      {"create_default",
       [state](CommandContext& shell, Call call, Args) -> Result<json> {
         const Menu built = VANTOREL_TRY(build_default_menu(shell.identity(), shell.settings()));
         // The shell's identifiers for the Window and Help submenus are its own; a page's copy
         // takes fresh ones so that both menus can exist at once.
         Menu copy = built;
         copy.id = next_menu_id();
         // Only entries that stand directly in the menu are looked at, and submenus with other ids
         // keep them.
         for (auto& entry : copy.entries) {
           if (auto* submenu = std::get_if<Submenu>(&entry);
               submenu != nullptr &&
               (submenu->id == kWindowSubmenuId || submenu->id == kHelpSubmenuId))
             submenu->id = next_menu_id();
         }
         // The nodes handed to the callback go through keep, so the page gets rids for them as it
         // does for nodes from make_node.
         const auto root =
             nodes_of(copy, [&](const Node& node) { keep(shell, call, *state, node); });
         return describe(*root);
       }},
      {"append",
       adding(state,
              [](Args, const MenuNode& menu) -> Result<std::size_t> { return menu.items.size(); })},
      {"prepend", adding(state, [](Args, const MenuNode&) -> Result<std::size_t> { return 0; })},
      {"insert", adding(state,
                        [](Args args, const MenuNode& menu) -> Result<std::size_t> {
                          const auto position =
                              VANTOREL_TRY(args.required<std::size_t>("position"));
                          // A position equal to the size is allowed and appends: with 3 items, 0
                          // to 3 pass and 4 is refused. The bound also keeps the iterator sum in
                          // adding within the list.
                          if (position > menu.items.size()) {
                            return args.invalid(
                                "position", "the menu has " + std::to_string(menu.items.size()) +
                                                " items; items go in at 0 to that number");
                          }
                          return position;
                        })},
      {"remove",
       [state](CommandContext& shell, Call call, Args args) -> Result<json> {
         auto menu = VANTOREL_TRY(menu_argument(shell, call, args));
         const auto item = VANTOREL_TRY(node_argument(shell, call, args, "item"));
         // Nodes are compared by pointer, and only the menu's own items are searched: an item
         // inside a Submenu must be removed through that Submenu.
         const auto found = std::find(menu->items.begin(), menu->items.end(), item);
         if (found == menu->items.end())
           return args.invalid("item",
                               "`" + item->id() + "` is not an item of `" + menu->id() + "`");
         // Only the menu lets go of the item. Its rid is untouched, so the page can add it again
         // elsewhere.
         menu->items.erase(found);
         show_changes(shell, *state);
         return json(nullptr);
       }},
      {"remove_at",
       [state](CommandContext& shell, Call call, Args args) -> Result<json> {
         auto menu = VANTOREL_TRY(menu_argument(shell, call, args));
         const auto position = VANTOREL_TRY(args.required<std::size_t>("position"));
         // A position past the end is answered with null, not an error, unlike in insert.
         if (position >= menu->items.size())
           return json(nullptr);
         // This pointer keeps the node alive past the erase, as the menu may have been its last
         // owner, and describe still reads it.
         const Node removed = menu->items[position];
         menu->items.erase(menu->items.begin() + static_cast<std::ptrdiff_t>(position));
         show_changes(shell, *state);
         return describe(*removed);
       }},
      {"items",
       [](CommandContext& shell, Call call, Args args) -> Result<json> {
         const auto menu = VANTOREL_TRY(menu_argument(shell, call, args));
         json list = json::array();
         for (const auto& item : menu->items)
           list.push_back(describe(*item));
         return list;
       }},
      {"get",
       [](CommandContext& shell, Call call, Args args) -> Result<json> {
         const auto menu = VANTOREL_TRY(menu_argument(shell, call, args));
         const auto id = VANTOREL_TRY(args.required<std::string>("id"));
         const auto found = find_below(*menu, id);
         // Null tells the page that no such item was found; it is not an error.
         return found ? describe(*found) : json(nullptr);
       }},
      {"popup",
       [](CommandContext& shell, Call call, Args args) -> Result<json> {
         const auto menu = VANTOREL_TRY(menu_argument(shell, call, args));
         const auto target = VANTOREL_TRY(target_window(shell, call, args));
         const auto at = VANTOREL_TRY(position_argument(args));
         // The pop-up is not recorded in the state, so show_changes does not bring later changes
         // to it.
         VANTOREL_TRY(shell.menus().popup_menu(target.id, snapshot(*menu), at));
         return json(nullptr);
       }},
      {"set_as_app_menu",
       [state](CommandContext& shell, Call call, Args args) -> Result<json> {
         const auto menu = VANTOREL_TRY(menu_argument(shell, call, args));
         if (menu->kind() != MenuNodeKind::Menu)
           return args.invalid("rid", "only a Menu can be the application menu, not a Submenu");
         return set_as_app_menu(shell, *state, menu);
       }},
      {"set_as_window_menu",
       [state](CommandContext& shell, Call call, Args args) -> Result<json> {
         const auto menu = VANTOREL_TRY(menu_argument(shell, call, args));
         if (menu->kind() != MenuNodeKind::Menu)
           return args.invalid("rid", "only a Menu can be a window's menu, not a Submenu");
         const auto target = VANTOREL_TRY(target_window(shell, call, args));
         // The menu is shown first and recorded only if that succeeds, so after a failure the
         // state still names the earlier menu.
         VANTOREL_TRY(shell.menus().show_window_menu(target.id, snapshot(*menu)));
         // For a label not seen before, the map makes an empty pointer here, which locks to null.
         // A menu that was freed gives null as well.
         const auto before = state->window_menus[target.label].lock();
         state->window_menus[target.label] = menu;
         return before ? describe(*before) : json(nullptr);
       }},
      // These name AppKit's own Windows and Help menus; the shell sets neither on any desktop,
      // so they succeed and change nothing.
      {"set_as_windows_menu_for_nsapp",
       [](CommandContext& shell, Call call, Args args) -> Result<json> {
         // The rid is still checked, so a wrong one fails here as in the other commands.
         VANTOREL_TRY(menu_argument(shell, call, args));
         return json(nullptr);
       }},
      {"set_as_help_menu_for_nsapp",
       [](CommandContext& shell, Call call, Args args) -> Result<json> {
         VANTOREL_TRY(menu_argument(shell, call, args));
         return json(nullptr);
       }},
      {"text", reading([](CommandContext& shell, Args args, const MenuNode& node) -> Result<json> {
         if (node.kind() == MenuNodeKind::Menu)
           return args.invalid("rid", "a Menu has no text");
         // A predefined item without text of its own answers with its standard label, worked out
         // from its kind and the application's name. If the page set an empty text, has_text is
         // true and the empty text is returned.
         if (node.kind() == MenuNodeKind::Predefined && !node.has_text) {
           PredefinedItem item;
           item.kind = node.predefined;
           return json(display_label(item, shell.desktop().app_display_name()));
         }
         return json(node.text);
       })},
      {"set_text", changing(state,
                            [](CommandContext&, Call, Args args, MenuNode& node) -> Result<json> {
                              if (node.kind() == MenuNodeKind::Menu)
                                return args.invalid("rid", "a Menu has no text");
                              node.text = VANTOREL_TRY(args.required<std::string>("text"));
                              // Marks the text as the page's own, so a predefined item stops
                              // answering with its standard label.
                              node.has_text = true;
                              return json(nullptr);
                            })},
      {"is_enabled", reading([](CommandContext&, Args, const MenuNode& node) -> Result<json> {
         return json(node.enabled);
       })},
      {"set_enabled",
       changing(state,
                [](CommandContext&, Call, Args args, MenuNode& node) -> Result<json> {
                  node.enabled = VANTOREL_TRY(args.required<bool>("enabled"));
                  return json(nullptr);
                })},
      {"is_checked", reading([](CommandContext&, Args args, const MenuNode& node) -> Result<json> {
         VANTOREL_TRY(only(args, node, {MenuNodeKind::Check}, "check mark"));
         return json(node.checked);
       })},
      {"set_checked",
       changing(state,
                [](CommandContext&, Call, Args args, MenuNode& node) -> Result<json> {
                  // The kind is checked before anything is written, so a node without a check mark
                  // is left as it was.
                  VANTOREL_TRY(only(args, node, {MenuNodeKind::Check}, "check mark"));
                  node.checked = VANTOREL_TRY(args.required<bool>("checked"));
                  return json(nullptr);
                })},
      {"set_accelerator",
       changing(state,
                [](CommandContext&, Call, Args args, MenuNode& node) -> Result<json> {
                  VANTOREL_TRY(only(
                      args, node, {MenuNodeKind::MenuItem, MenuNodeKind::Check, MenuNodeKind::Icon},
                      "accelerator"));
                  const auto text = VANTOREL_TRY(args.optional<std::string>("accelerator"));
                  // Leaving `accelerator` out is how a page removes a shortcut.
                  if (!text) {
                    node.accelerator.reset();
                    return json(nullptr);
                  }
                  auto shortcut = parse_accelerator(*text);
                  // A text that cannot be parsed returns before the assignment, so the item keeps
                  // the shortcut it had.
                  if (!shortcut)
                    return args.invalid("accelerator", shortcut.error().message);
                  node.accelerator = std::move(*shortcut);
                  return json(nullptr);
                })},
      {"set_icon",
       changing(state,
                [](CommandContext& shell, Call call, Args args, MenuNode& node) -> Result<json> {
                  // Only here is the kind checked, as set_icon itself takes a node of any kind.
                  VANTOREL_TRY(only(args, node, {MenuNodeKind::Icon}, "icon"));
                  VANTOREL_TRY(set_icon(shell, call, node, args));
                  return json(nullptr);
                })},
  });
  return group;
}

}  // namespace vantorel
