// The keys a web view answers itself, as a browser tab does, once the page has had them and left
// them alone: find in the page, print it, reload it, and go back and forward. The page is always
// asked first; a page that handles Ctrl+F keeps it. Decided here for every desktop; a desktop
// converts its key events into a KeyPress and carries out the action.
#pragma once

#include <optional>
#include <string_view>

namespace vantorel::desktop {

enum class ViewKeyAction { Find, FindNext, FindPrevious, Print, Reload, Back, Forward };

// The desktop whose conventions the keys follow: GTK's use Control as the command key (and Alt
// with the arrows for history, which its engine keeps: desktop_gtk/scripts/history_keys.js);
// macOS uses Command for both.
enum class KeyConventions { Gtk, Mac };

struct KeyPress {
  // The key's name, lowercase for a letter ("f", "r"), or a named key as GTK and the web both
  // spell it ("F3", "F5", "Left", "Right"), or a punctuation mark ("[", "]").
  std::string_view key;
  bool primary = false;  // Control on GTK, Command on macOS
  bool shift = false;
  bool alt = false;  // Alt on GTK, Option on macOS
};

// What the view does with a press the page left alone; none leaves it to the window (its menu's
// shortcuts, the toolkit's own bindings). Modifiers must match exactly: Ctrl+Alt+F finds nothing.
std::optional<ViewKeyAction> view_key_action(const KeyPress& press, KeyConventions conventions);

}  // namespace vantorel::desktop
