#include "desktop/view_keys.hpp"

#include <array>

namespace vantorel::desktop {
namespace {

struct Binding {
  std::string_view key;
  bool primary;
  bool shift;
  bool alt;
  ViewKeyAction action;
};

using Action = ViewKeyAction;

constexpr std::array kGtk{
    Binding{"f", true, false, false, Action::Find},
    Binding{"F3", false, false, false, Action::FindNext},
    Binding{"F3", false, true, false, Action::FindPrevious},
    Binding{"g", true, false, false, Action::FindNext},
    Binding{"g", true, true, false, Action::FindPrevious},
    Binding{"p", true, false, false, Action::Print},
    Binding{"F5", false, false, false, Action::Reload},
    Binding{"r", true, false, false, Action::Reload},
    // Alt+Left and Alt+Right go back and forward too, but WebKitGTK takes arrows as scrolling
    // keys whatever the page did with them, so they never come back to the window: a listener of
    // the shell's own in the page looks after them (desktop_gtk/scripts/history_keys.js).
};

constexpr std::array kMac{
    Binding{"f", true, false, false, Action::Find},
    Binding{"g", true, false, false, Action::FindNext},
    Binding{"g", true, true, false, Action::FindPrevious},
    Binding{"p", true, false, false, Action::Print},
    Binding{"r", true, false, false, Action::Reload},
    Binding{"[", true, false, false, Action::Back},
    Binding{"]", true, false, false, Action::Forward},
    Binding{"Left", true, false, false, Action::Back},
    Binding{"Right", true, false, false, Action::Forward},
};

std::optional<ViewKeyAction> look_up(const auto& table, const KeyPress& press) {
  for (const Binding& b : table) {
    if (b.key == press.key && b.primary == press.primary && b.shift == press.shift &&
        b.alt == press.alt)
      return b.action;
  }
  return std::nullopt;
}

}  // namespace

std::optional<ViewKeyAction> view_key_action(const KeyPress& press, KeyConventions conventions) {
  return conventions == KeyConventions::Mac ? look_up(kMac, press) : look_up(kGtk, press);
}

}  // namespace vantorel::desktop
