// The menu group called from the shell's own page on the test desktop: menus built, changed and
// shown by the desktop, their items' activations heard by the page, and the texts of its failures.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "bridge/page_scripts.hpp"
#include "commands/menu_group.hpp"
#include "tests/unit/commands_fixture.hpp"

namespace vantorel::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// The page's menu: File (Open Ctrl+O, Autosave as a check item, a separator, Copy) and Help.
json page_menu() {
  // A JSON menu description for the `new` command. Inside File the order is Open 0, Autosave 1,
  // separator 2, Copy 3, and the tests below index by these positions. The separator is the one
  // entry without an id. Autosave starts checked, which the flip test depends on.
  return {{"kind", "Menu"},
          {"options",
           {{"id", "page"},
            {"items",
             {{{"kind", "Submenu"},
               {"id", "file"},
               {"text", "&File"},
               {"items",
                {{{"kind", "MenuItem"},
                  {"id", "open"},
                  {"text", "&Open"},
                  {"accelerator", "CmdOrCtrl+O"}},
                 {{"kind", "Check"}, {"id", "autosave"}, {"text", "Auto&save"}, {"checked", true}},
                 {{"kind", "Predefined"}, {"item", "Separator"}},
                 {{"kind", "Predefined"}, {"id", "copy"}, {"item", "Copy"}}}}},
              {{"kind", "Submenu"}, {"id", "help"}, {"text", "Help"}}}}}}};
}

// Returns a reference into the given menu, so it is good only while that menu lives unchanged. A
// bad index or an entry of another type throws instead of returning something wrong.
const Submenu& submenu_at(const Menu& menu, std::size_t i) {
  return std::get<Submenu>(menu.entries.at(i));
}

// Works through one menu from creation to replacement, so the steps depend on each other: later
// positions and counts assume the insertions and removals made before them.
TEST(MenuCommands, APagesMenuBecomesTheApplicationMenuAndFollowsItsChanges) {
  Commands c;
  c.run([&] {
    // The id is copied now because set_as_app_menu below replaces this menu, and both the expected
    // answer and the stash check need it afterwards.
    const std::string shells_menu = c.shell.desktop.app_menu()->id;
    const Outcome made = c.call("menu", "new", page_menu());
    ASSERT_TRUE(made.ok) << made.value;
    const json rid = made.value["rid"];
    EXPECT_EQ(made.value["id"], "page");

    // The previous menu is the shell's own, which pages hold no rid of; it leaves the stash.
    EXPECT_EQ(c.call("menu", "set_as_app_menu", {{"rid", rid}}),
              ok({{"rid", nullptr}, {"id", shells_menu}, {"kind", "Menu"}}));
    EXPECT_FALSE(c.shell.app->menus().contains(shells_menu));
    // The desktop's own model is read here, not the command's answers, so this shows that the
    // page's JSON really arrived there as typed entries.
    const Menu& shown = *c.shell.desktop.app_menu();
    ASSERT_EQ(shown.id, "page");
    ASSERT_EQ(shown.entries.size(), 2u);
    const Submenu& file = submenu_at(shown, 0);
    EXPECT_EQ(file.title, "&File");
    ASSERT_EQ(file.entries.size(), 4u);
    const auto& open = std::get<PlainItem>(file.entries[0]);
    // `CmdOrCtrl+O` becomes the Command modifier alone with the key in lower case, `o`.
    EXPECT_EQ(open.shortcut, (Shortcut{static_cast<std::uint8_t>(Modifier::Command), "o"}));
    EXPECT_TRUE(std::get<CheckItem>(file.entries[1]).checked);
    EXPECT_EQ(std::get<PredefinedItem>(file.entries[3]).kind, PredefinedKind::Copy);

    // Items by id and by position, and changes that the desktop shows at once.
    const json open_rid = c.call("menu", "get", {{"rid", rid}, {"id", "open"}}).value["rid"];
    const json file_rid = c.call("menu", "items", {{"rid", rid}}).value[0]["rid"];
    EXPECT_EQ(c.call("menu", "text", {{"rid", open_rid}}), ok("&Open"));
    EXPECT_EQ(c.call("menu", "set_text", {{"rid", open_rid}, {"text", "Open…"}}), ok(nullptr));
    EXPECT_EQ(c.call("menu", "set_enabled", {{"rid", open_rid}, {"enabled", false}}), ok(nullptr));
    // A null accelerator clears the shortcut, which is why the model is expected to hold nullopt
    // further down.
    EXPECT_EQ(c.call("menu", "set_accelerator", {{"rid", open_rid}, {"accelerator", nullptr}}),
              ok(nullptr));
    // The item is looked up again from the desktop's present menu, so the checks do not rest on
    // references taken before the three changes.
    const auto& changed =
        std::get<PlainItem>(submenu_at(*c.shell.desktop.app_menu(), 0).entries[0]);
    EXPECT_EQ(changed.label, "Open…");
    EXPECT_FALSE(changed.enabled);
    EXPECT_EQ(changed.shortcut, std::nullopt);

    // Inserting at 0 moves the others down one: New 0, Open 1, Autosave 2, separator 3, Copy 4.
    EXPECT_EQ(c.call("menu", "insert",
                     {{"rid", file_rid},
                      {"items", {{{"kind", "MenuItem"}, {"id", "new"}, {"text", "New"}}}},
                      {"position", 0}}),
              ok(nullptr));
    // With five entries, position 4 is Copy, and removing it answers with the removed entry.
    EXPECT_EQ(c.call("menu", "remove_at", {{"rid", file_rid}, {"position", 4}}).value["id"],
              "copy");
    // Four entries are left, so position 9 names nothing. That is answered as a success with null,
    // not as an error.
    EXPECT_EQ(c.call("menu", "remove_at", {{"rid", file_rid}, {"position", 9}}), ok(nullptr));
    std::vector<std::string> ids;
    // Binding the loop to the value member keeps the temporary Outcome alive until the loop ends.
    for (const auto& item : c.call("menu", "items", {{"rid", file_rid}}).value)
      ids.push_back(item["id"]);
    EXPECT_EQ(ids[0], "new");
    EXPECT_EQ(ids[1], "open");
    EXPECT_EQ(ids.size(), 4u);
    EXPECT_EQ(submenu_at(*c.shell.desktop.app_menu(), 0).entries.size(), 4u);

    // A second page menu takes over and hands back the first, with its rid.
    const Outcome second = c.call("menu", "create_default");
    ASSERT_TRUE(second.ok) << second.value;
    // The replaced menu was made by the page, so the answer carries its original rid. The shell's
    // menu earlier in this test came back with a null rid instead.
    EXPECT_EQ(c.call("menu", "set_as_app_menu", {{"rid", second.value["rid"]}}),
              ok({{"rid", rid}, {"id", "page"}, {"kind", "Menu"}}));
    const Menu& standard = *c.shell.desktop.app_menu();
    ASSERT_EQ(standard.entries.size(), 6u);
    EXPECT_EQ(submenu_at(standard, 1).title, "File");
  });
}

// Checks both sides of an activation: the check mark changes in the model, and the event is
// delivered to the page's listener.
TEST(MenuCommands, AChosenItemReachesThePageAndACheckItemFlipsFirst) {
  Commands c;
  c.run([&] {
    // The listener has to be in place before any item is chosen, since the deliveries counted at
    // the end are made for it.
    ASSERT_TRUE(
        c.call("event", "listen",
               {{"event", std::string(kMenuEvent)}, {"target", {{"kind", "Any"}}}, {"handler", 9}})
            .ok);
    const json rid = c.call("menu", "new", page_menu()).value["rid"];
    ASSERT_TRUE(c.call("menu", "set_as_app_menu", {{"rid", rid}}).ok);
    const json autosave = c.call("menu", "get", {{"rid", rid}, {"id", "autosave"}}).value["rid"];

    // Autosave starts as true, so one activation must leave it false both in the command's answer
    // and in the desktop's copy of the menu.
    c.shell.desktop.choose_menu_item("autosave");
    EXPECT_EQ(c.call("menu", "is_checked", {{"rid", autosave}}), ok(false));
    EXPECT_FALSE(
        std::get<CheckItem>(submenu_at(*c.shell.desktop.app_menu(), 0).entries[1]).checked);
    c.shell.desktop.choose_menu_item("open");
  });
  std::vector<std::string> heard;
  // The recorded calls are read after the run has ended. A call counts only if its whole text
  // equals the delivery script built for that id, so a wrong payload is left out of `heard`. Ids
  // are added in call order, so the final check covers order as well as one delivery apiece.
  for (const auto& call : c.shell.desktop.calls_starting("evaluate_in_document")) {
    for (const char* id : {"autosave", "open"}) {
      if (call == "evaluate_in_document 1 7 " +
                      event_delivery_script(kMenuEvent, json{{"id", id}}.dump(), {1}))
        heard.push_back(id);
    }
  }
  EXPECT_THAT(heard, ElementsAre("autosave", "open"));
}

// The calls are made inside the run, and what the desktop recorded is examined after it.
TEST(MenuCommands, PopUpsAndWindowMenusGoToTheDesktop) {
  Commands c;
  c.run([&] {
    const json rid = c.call("menu", "new", page_menu()).value["rid"];
    // The fractional y must arrive as 20.5, unrounded. The next popup gives no `at`, which is
    // recorded as nullopt and not as the position 0, 0.
    EXPECT_EQ(c.call("menu", "popup", {{"rid", rid}, {"at", {{"x", 10}, {"y", 20.5}}}}),
              ok(nullptr));
    EXPECT_EQ(c.call("menu", "popup", {{"rid", rid}}), ok(nullptr));
    // The window has no earlier menu, so the first call answers null. Setting the same menu again
    // answers with the previous one, which is `page` itself.
    EXPECT_EQ(c.call("menu", "set_as_window_menu", {{"rid", rid}}), ok(nullptr));
    EXPECT_EQ(c.call("menu", "set_as_window_menu", {{"rid", rid}}).value["id"], "page");
    // The desktop's own Windows and Help menus are a macOS matter: nothing changes here.
    EXPECT_EQ(c.call("menu", "set_as_windows_menu_for_nsapp", {{"rid", rid}}), ok(nullptr));
    EXPECT_EQ(c.call("menu", "set_as_help_menu_for_nsapp", {{"rid", rid}}), ok(nullptr));
  });
  const auto& popups = c.shell.desktop.popups();
  ASSERT_EQ(popups.size(), 2u);
  EXPECT_EQ(popups[0].first.id, "page");
  EXPECT_EQ(popups[0].second, (Position{10, 20.5}));
  EXPECT_EQ(popups[1].second, std::nullopt);
  EXPECT_EQ(c.shell.desktop.window_menus().at(1_window).id, "page");
  EXPECT_EQ(c.shell.desktop.app_menu()->entries.size(), 6u);  // the shell's menu stayed
}

// Covers refusals by their exact text: unknown kinds, options that do not fit the kind, bad
// accelerators, ids in use, impossible nesting and positions out of range.
TEST(MenuCommands, RefuseMenusThatCannotBe) {
  Commands c;
  c.run([&] {
    // These rids are made before the table because its rows use them. The menu must also exist for
    // the duplicate id row, which asks for `open` a second time.
    const json menu = c.call("menu", "new", page_menu()).value["rid"];
    const json file = c.call("menu", "get", {{"rid", menu}, {"id", "file"}}).value["rid"];
    const json open = c.call("menu", "get", {{"rid", menu}, {"id", "open"}}).value["rid"];
    const std::string bad = "invalid args ";
    // A row gives the group, the command, its arguments and the expected outcome. Rows share one
    // menu, so a refused call must leave it unchanged: the `insert` row still counts 4 items in
    // File after two refused appends. Position 4 would be the end of that list, so 5 is the first
    // one out of range.
    expect_cases(
        c,
        {
            {"menu",
             "new",
             {{"kind", "Tray"}},
             error(bad + "`kind` for command `new`: there is no kind of menu entry `Tray`")},
            {"menu",
             "new",
             {{"kind", "Predefined"}, {"options", {{"item", "Print"}}}},
             error(bad + "`item` for command `new`: there is no predefined item `Print`")},
            {"menu",
             "new",
             {{"kind", "MenuItem"}, {"options", {{"checked", true}}}},
             error(bad + "`checked` for command `new`: only a Check item has a check mark")},
            {"menu",
             "new",
             {{"kind", "MenuItem"}, {"options", {{"accelerator", "Hyper+K"}}}},
             error(bad + "`accelerator` for command `new`: `Hyper+K` has the unknown modifier "
                         "`Hyper`")},
            {"menu",
             "new",
             {{"kind", "MenuItem"}, {"options", {{"accelerator", "Ctrl+F5"}}}},
             error(bad + "`accelerator` for command `new`: `Ctrl+F5` does not end in one key: a "
                         "letter, a digit or a punctuation mark")},
            {"menu",
             "new",
             {{"kind", "MenuItem"}, {"options", {{"id", "open"}}}},
             error(bad + "`id` for command `new`: a menu or menu item with the id `open` already "
                         "exists")},
            {"menu",
             "append",
             {{"rid", file}, {"items", {menu}}},
             error(bad +
                   "`items` for command `append`: the Menu `page` cannot stand inside another "
                   "menu; make it a Submenu")},
            {"menu",
             "append",
             {{"rid", file}, {"items", {file}}},
             error(bad + "`items` for command `append`: the Submenu `file` holds `file` and cannot "
                         "go into it")},
            {"menu",
             "append",
             {{"rid", open}, {"items", json::array()}},
             error(bad + "`rid` for command `append`: the MenuItem `open` holds no items; only a "
                         "Menu or a Submenu does")},
            {"menu",
             "insert",
             {{"rid", file}, {"items", json::array()}, {"position", 5}},
             error(bad + "`position` for command `insert`: the menu has 4 items; items go in at 0 "
                         "to that number")},
            {"menu",
             "set_checked",
             {{"rid", open}, {"checked", true}},
             error(bad + "`rid` for command `set_checked`: the MenuItem `open` has no check mark")},
            {"menu",
             "set_as_app_menu",
             {{"rid", file}},
             error(bad + "`rid` for command `set_as_app_menu`: only a Menu can be the application "
                         "menu, not a Submenu")},
            {"menu",
             "text",
             {{"rid", menu}},
             error(bad + "`rid` for command `text`: a Menu has no text")},
        });
    // A submenu that holds the menu it would go into is refused at any depth.
    const json outer =
        c.call("menu", "new", {{"kind", "Submenu"}, {"options", {{"items", {file}}}}}).value["rid"];
    // `outer` already holds `file`, so putting `outer` into `file` would close a loop: file,
    // outer, file. Since `outer` was created without an id of its own, only the fixed end of the
    // message is compared.
    EXPECT_THAT(
        c.call("menu", "append", {{"rid", file}, {"items", {outer}}}).value.get<std::string>(),
        HasSubstr("cannot go into it"));
  });
}

}  // namespace
}  // namespace vantorel::testing
