#include "desktop/view_keys.hpp"

#include <gtest/gtest.h>

#include <optional>

namespace vantorel::desktop {
namespace {

using Action = ViewKeyAction;

struct Case {
  KeyConventions conventions;
  KeyPress press;
  std::optional<Action> action;
};

TEST(ViewKeys, EachDesktopsKeysFindPrintReloadAndGoThroughHistoryWithExactModifiers) {
  constexpr auto gtk = KeyConventions::Gtk;
  constexpr auto mac = KeyConventions::Mac;
  const Case cases[] = {
      {gtk, {"f", true}, Action::Find},
      {gtk, {"F3"}, Action::FindNext},
      {gtk, {"F3", false, true}, Action::FindPrevious},
      {gtk, {"g", true}, Action::FindNext},
      {gtk, {"g", true, true}, Action::FindPrevious},
      {gtk, {"p", true}, Action::Print},
      {gtk, {"F5"}, Action::Reload},
      {gtk, {"r", true}, Action::Reload},
      // GTK's engine keeps Alt+Left and Alt+Right; the page's world goes back and forward.
      {gtk, {"Left", false, false, true}, std::nullopt},
      {gtk, {"Right", false, false, true}, std::nullopt},
      // Another modifier held, or one missing, is another key: the window's or nobody's.
      {gtk, {"f", true, false, true}, std::nullopt},
      {gtk, {"f"}, std::nullopt},
      {gtk, {"r", true, true}, std::nullopt},
      {gtk, {"Left"}, std::nullopt},
      {gtk, {"Left", true}, std::nullopt},
      {gtk, {"F5", true}, std::nullopt},
      // Keys of the menu and of editing are not the view's.
      {gtk, {"w", true}, std::nullopt},
      {gtk, {"c", true}, std::nullopt},
      {mac, {"f", true}, Action::Find},
      {mac, {"g", true, true}, Action::FindPrevious},
      {mac, {"[", true}, Action::Back},
      {mac, {"]", true}, Action::Forward},
      {mac, {"r", true}, Action::Reload},
      {mac, {"F5"}, std::nullopt},
      {mac, {"Left", false, false, true}, std::nullopt},  // Option+Left moves by a word
  };
  for (const Case& c : cases) {
    EXPECT_EQ(view_key_action(c.press, c.conventions), c.action)
        << c.press.key << (c.press.primary ? " primary" : "") << (c.press.shift ? " shift" : "")
        << (c.press.alt ? " alt" : "") << (c.conventions == mac ? " (mac)" : "");
  }
}

}  // namespace
}  // namespace vantorel::desktop
