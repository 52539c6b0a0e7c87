// The menu core: the default menu's shape, labels and shortcuts, and the stash of menus.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>
#include <numeric>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "desktop/menu_model.hpp"
#include "shell/menu.hpp"
#include "shell/menu_stash.hpp"

namespace vantorel {
namespace {

using K = PredefinedKind;

// Turns a shortcut into text for the expected tables. Modifiers come in a fixed order, Ctrl,
// Option, Shift, Cmd, whatever order they were set in: Command and Option with the key `h` give
// `Option+Cmd+H`. No shortcut gives an empty string.
std::string describe(const std::optional<Shortcut>& shortcut) {
  if (!shortcut)
    return "";
  std::string text;
  if (shortcut->has(Modifier::Control))
    text += "Ctrl+";
  if (shortcut->has(Modifier::Option))
    text += "Option+";
  if (shortcut->has(Modifier::Shift))
    text += "Shift+";
  if (shortcut->has(Modifier::Command))
    text += "Cmd+";
  std::string key = shortcut->key;
  // The cast to unsigned char is needed because toupper is undefined for negative char values
  // other than EOF.
  for (char& c : key)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text + key;
}

// The version has empty pre-release and build parts, so About is expected to show plain `1.0.0`.
PackageIdentity vantorel_identity() {
  PackageIdentity identity;
  identity.name = "Vantorel";
  identity.version = SemanticVersion{1, 0, 0, {}, {}};
  identity.package_name = "vantorel";
  return identity;
}

// Builds a new menu on each call and so draws new identifiers from the counter. Tests that compare
// identifiers must keep the returned menu instead of calling again.
Menu default_menu(const SettingsRecord& settings = {}) {
  Result<Menu> menu = build_default_menu(vantorel_identity(), settings);
  EXPECT_TRUE(menu.ok());
  return std::move(menu).value();
}

// One expected item. The label is the text as shown, without mnemonics, and the shortcut is in the
// form that describe() writes, empty for none.
struct Row {
  K kind;
  std::string label;
  std::string shortcut;
};

// One expected submenu. `fixed_id` is nullopt where the identifier comes from the counter and so
// cannot be written down in advance.
struct SubmenuRow {
  std::string title;
  std::optional<std::string> fixed_id;
  std::vector<Row> entries;
};

// Compares the built menu with a table, entry by entry and in order. The menu is built for the
// name `Vantorel`, while labels are rendered for `Vantorel Dev`, so a name stored at build time
// would show up as a mismatch.
TEST(DefaultMenu, HasTheSixSubmenusWithTheirItemsLabelsAndShortcuts) {
  // The running application's display name, unlike the identity's, names About, Hide and Quit.
  const std::string app = "Vantorel Dev";
  const std::vector<SubmenuRow> expected = {
      {"Vantorel",
       std::nullopt,
       {{K::About, "About Vantorel Dev", ""},
        {K::Separator, "", ""},
        {K::Services, "Services", ""},
        {K::Separator, "", ""},
        {K::Hide, "Hide Vantorel Dev", "Cmd+H"},
        {K::HideOthers, "Hide Others", "Option+Cmd+H"},
        {K::Separator, "", ""},
        {K::Quit, "Quit Vantorel Dev", "Cmd+Q"}}},
      {"File", std::nullopt, {{K::CloseWindow, "Close Window", "Cmd+W"}}},
      {"Edit",
       std::nullopt,
       {{K::Undo, "Undo", "Cmd+Z"},
        {K::Redo, "Redo", "Shift+Cmd+Z"},
        {K::Separator, "", ""},
        {K::Cut, "Cut", "Cmd+X"},
        {K::Copy, "Copy", "Cmd+C"},
        {K::Paste, "Paste", "Cmd+V"},
        {K::SelectAll, "Select All", "Cmd+A"}}},
      {"View", std::nullopt, {{K::Fullscreen, "Toggle Full Screen", "Ctrl+Cmd+F"}}},
      {"Window",
       kWindowSubmenuId,
       {{K::Minimize, "Minimize", "Cmd+M"},
        {K::Maximize, "Zoom", ""},
        {K::Separator, "", ""},
        {K::CloseWindow, "Close Window", "Cmd+W"}}},
      {"Help", kHelpSubmenuId, {}},
  };

  const Menu menu = default_menu();
  // The sizes must agree before the loop, which uses one index for both lists. The same holds for
  // the items further in.
  ASSERT_EQ(menu.entries.size(), expected.size());
  for (std::size_t s = 0; s < expected.size(); ++s) {
    const SubmenuRow& want = expected[s];
    SCOPED_TRACE(want.title);
    // get_if gives null for another type, so a wrong entry fails the test at this point instead of
    // throwing.
    const auto* submenu = std::get_if<Submenu>(&menu.entries[s]);
    ASSERT_NE(submenu, nullptr);
    EXPECT_EQ(submenu->title, want.title);
    EXPECT_TRUE(submenu->enabled);
    if (want.fixed_id) {
      EXPECT_EQ(submenu->id, *want.fixed_id);
    }
    ASSERT_EQ(submenu->entries.size(), want.entries.size());
    for (std::size_t i = 0; i < want.entries.size(); ++i) {
      const auto* item = std::get_if<PredefinedItem>(&submenu->entries[i]);
      ASSERT_NE(item, nullptr) << i;
      EXPECT_EQ(item->kind, want.entries[i].kind) << i;
      EXPECT_EQ(display_label(*item, app), want.entries[i].label) << i;
      // Items carry no label or shortcut of their own: the kind's defaults are what shows.
      EXPECT_EQ(item->label, std::nullopt) << i;
      EXPECT_EQ(item->shortcut, std::nullopt) << i;
      EXPECT_EQ(describe(default_shortcut(item->kind)), want.entries[i].shortcut) << i;
      EXPECT_TRUE(item->enabled) << i;
      // Both directions are checked: About must carry metadata, and no other kind may.
      EXPECT_EQ(item->about.has_value(), item->kind == K::About) << i;
    }
  }
}

// Builds two menus and compares the number of distinct identifiers with the number of entries
// counted. A menu contributes itself, 4 submenus and 21 items, 26 in all, so the two together must
// give 52.
TEST(DefaultMenu, GivesEveryOtherEntryAFreshCounterIdentifier) {
  const Menu first = default_menu();
  const Menu second = default_menu();
  std::set<std::string> ids;
  std::size_t entries = 0;
  for (const Menu* menu : {&first, &second}) {
    ids.insert(menu->id);
    ++entries;
    for (const MenuEntry& entry : menu->entries) {
      const auto& submenu = std::get<Submenu>(entry);
      // Window and Help have the same fixed identifiers in both menus, so counting them would look
      // like a repeat.
      if (submenu.id != kWindowSubmenuId && submenu.id != kHelpSubmenuId) {
        ids.insert(submenu.id);
        ++entries;
      }
      for (const MenuEntry& child : submenu.entries) {
        ids.insert(std::get<PredefinedItem>(child).id);
        ++entries;
      }
    }
  }
  EXPECT_EQ(ids.size(), entries);  // no identifier is used twice, across menus too
  for (const std::string& id : ids) {
    // The pattern allows decimal numbers without a leading zero, which also rules out `0`.
    EXPECT_THAT(id, ::testing::MatchesRegex("[1-9][0-9]*")) << id;
  }
  // Two draws in a row differ by exactly one, which the next test relies on to predict a whole
  // menu's identifiers.
  const unsigned long a = std::stoul(next_menu_id());
  const unsigned long b = std::stoul(next_menu_id());
  EXPECT_EQ(b, a + 1);
}

// The probe draw marks where the counter stands, and nothing else may draw before the menu is
// built. If it gives 100, the application items are 101 to 108, their submenu 109, the File item
// 110, File 111, and so on up to the menu itself at 126.
TEST(DefaultMenu, DrawsIdentifiersForItemsThenTheirSubmenuThenTheMenu) {
  // About is made before the menu is built; every other entry in the order of making.
  const unsigned long before = std::stoul(next_menu_id());
  const Menu menu = default_menu();
  std::vector<unsigned long> drawn;
  for (const MenuEntry& entry : menu.entries) {
    const auto& submenu = std::get<Submenu>(entry);
    for (const MenuEntry& child : submenu.entries)
      drawn.push_back(std::stoul(std::get<PredefinedItem>(child).id));
    // A fixed identifier takes no number from the counter, so including it would break the
    // unbroken run expected below.
    if (submenu.id != kWindowSubmenuId && submenu.id != kHelpSubmenuId)
      drawn.push_back(std::stoul(submenu.id));
  }
  drawn.push_back(std::stoul(menu.id));
  std::vector<unsigned long> expected(drawn.size());
  // Fills the list with before + 1, before + 2 and so on, as many as were collected, so a gap or a
  // swap both fail.
  std::iota(expected.begin(), expected.end(), before + 1);
  EXPECT_EQ(drawn, expected);
}

TEST(DefaultMenu, AboutCarriesNameVersionAndTheBundlesCopyrightAndPublisher) {
  // About is the first item of the first submenu. The metadata is returned by value because
  // callers pass a temporary menu that is gone after the call.
  const auto about_of = [](const Menu& menu) {
    const auto& app = std::get<Submenu>(menu.entries.front());
    return std::get<PredefinedItem>(app.entries.front()).about.value();
  };

  AboutMetadata plain;
  plain.name = "Vantorel";
  plain.version = "1.0.0";
  EXPECT_EQ(about_of(default_menu()), plain);

  SettingsRecord settings;
  settings.bundle.copyright = "© 2026 Vantorel";
  settings.bundle.publisher = "Vantorel Systems";
  AboutMetadata full = plain;
  full.copyright = "© 2026 Vantorel";
  // The single publisher text becomes a list of authors with one element.
  full.authors = std::vector<std::string>{"Vantorel Systems"};
  EXPECT_EQ(about_of(default_menu(settings)), full);
}

// The cases follow from reading left to right: a doubled ampersand becomes one, and a single one
// is dropped. In `&&&x` the first two give `&` and the third disappears before `x`, leaving `&x`.
// A lone ampersand at the end also disappears.
TEST(MenuLabels, StripMnemonics) {
  const std::pair<std::string, std::string> cases[] = {
      {"&Copy", "Copy"}, {"Cu&t", "Cut"},           {"Tom && Jerry", "Tom & Jerry"},
      {"&&&x", "&x"},    {"trailing&", "trailing"}, {"&", ""},
      {"&&", "&"},       {"a&&&&b", "a&&b"},        {"no mnemonic", "no mnemonic"},
      {"", ""},
  };
  for (const auto& [raw, shown] : cases) {
    EXPECT_EQ(strip_mnemonics(raw), shown) << raw;
  }
}

TEST(MenuLabels, DefaultsCarryMnemonicsAndTheTrimmedAppName) {
  const std::pair<K, std::string> raw[] = {
      {K::Copy, "&Copy"},           {K::Cut, "Cu&t"},
      {K::Paste, "&Paste"},         {K::SelectAll, "Select &All"},
      {K::Minimize, "&Minimize"},   {K::CloseWindow, "C&lose Window"},
      {K::ShowAll, "Show All"},     {K::BringAllToFront, "Bring All to Front"},
      {K::About, "About Vantorel"}, {K::Hide, "Hide Vantorel"},
      {K::Quit, "Quit Vantorel"},
  };
  for (const auto& [kind, label] : raw) {
    EXPECT_EQ(raw_default_label(kind, "Vantorel"), label);
  }
  // Whitespace at the end goes, but the two leading spaces of the name stay and follow the one
  // after `About`, making three. With an empty name, the space after `Quit` goes too.
  EXPECT_EQ(raw_default_label(K::About, "  Vantorel Panel \n"), "About   Vantorel Panel");
  EXPECT_EQ(raw_default_label(K::Quit, ""), "Quit");

  // An item's own label takes the place of the default for its kind, and still has its mnemonics
  // stripped when displayed.
  PredefinedItem own;
  own.kind = K::Copy;
  own.label = "Copy && &Paste";
  EXPECT_EQ(display_label(own, "Vantorel"), "Copy & Paste");
  EXPECT_EQ(default_shortcut(K::ShowAll), std::nullopt);
  EXPECT_EQ(default_shortcut(K::BringAllToFront), std::nullopt);
}

Menu menu_with(std::string id, std::vector<MenuEntry> entries = {}) {
  Menu menu;
  menu.id = std::move(id);
  menu.entries = std::move(entries);
  return menu;
}

// `a` is first stored empty and then again with one item, so finding one entry under it shows that
// the second replaced the first.
TEST(MenuStash, KeepsFindsAndGivesBackMenusById) {
  MenuStash stash;
  stash.stash(menu_with("a"));
  PlainItem item;
  item.id = "i";
  item.label = "Item";
  stash.stash(menu_with("b", {item}));
  stash.stash(menu_with("a", {item}));  // the same identifier replaces

  EXPECT_EQ(stash.find("a")->entries.size(), 1u);
  EXPECT_TRUE(stash.contains("b"));
  EXPECT_EQ(stash.find("c"), std::nullopt);

  // unstash both returns the menu and removes it, so a second call for the same id finds nothing,
  // while `b` is left alone.
  EXPECT_EQ(stash.unstash("a")->id, "a");
  EXPECT_FALSE(stash.contains("a"));
  EXPECT_EQ(stash.unstash("a"), std::nullopt);
  EXPECT_TRUE(stash.contains("b"));
}

TEST(MenuStash, FindItemSearchesEverySubmenuDepthFirst) {
  const Menu menu = default_menu();
  // Index 4 is the Window submenu and its entry 1 is the Maximize item, as laid out in the
  // expected table above.
  const auto& window = std::get<Submenu>(menu.entries[4]);
  const std::string zoom_id = std::get<PredefinedItem>(window.entries[1]).id;

  // The result points into `menu`, which therefore has to outlive it. Null means that nothing has
  // the id.
  const MenuEntry* zoom = find_item(menu, zoom_id);
  ASSERT_NE(zoom, nullptr);
  EXPECT_EQ(std::get<PredefinedItem>(*zoom).kind, K::Maximize);
  const MenuEntry* help = find_item(menu, kHelpSubmenuId);
  ASSERT_NE(help, nullptr);
  EXPECT_EQ(std::get<Submenu>(*help).title, "Help");
  EXPECT_EQ(find_item(menu, menu.id), nullptr);  // the menu itself is not one of its entries
  EXPECT_EQ(find_item(menu, "no such id"), nullptr);

  // push_back stores copies, so the nesting is filled from the inside out: an item added to
  // `inner` after it went into `outer` would not be found.
  Submenu inner;
  inner.id = "inner";
  CheckItem deep;
  deep.id = "deep";
  inner.entries.push_back(deep);
  Submenu outer;
  outer.id = "outer";
  outer.entries.push_back(inner);
  const Menu nested = menu_with("nested", {outer});
  ASSERT_NE(find_item(nested, "deep"), nullptr);
  EXPECT_TRUE(std::holds_alternative<CheckItem>(*find_item(nested, "deep")));
}

}  // namespace
}  // namespace vantorel
