/*
 * Supplies the identifiers, label texts and default shortcuts that go with the menu values. A
 * shown label is settled in two steps: the item's own label, or else its kind's text with the
 * ampersands still in, goes through mnemonic removal. Shortcuts come from a separate switch over
 * the same kinds. Apart from the identifier counter, nothing here keeps state between calls.
 */
#include "desktop/menu_model.hpp"

#include <atomic>
#include <cstdint>
#include <optional>
#include <utility>

namespace vantorel {
namespace {

std::string_view trim(std::string_view text) {
  constexpr std::string_view kSpace = " \t\n\v\f\r";
  const std::size_t first = text.find_first_not_of(kSpace);
  // Empty or all-white text must return here, because substr throws when its start is npos.
  if (first == std::string_view::npos)
    return {};
  // For "Quit " the first kept character is at 0 and the last at 3, so 3 - 0 + 1 = 4 characters
  // remain.
  return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

// The label without white space around it (a label with an empty app name ends in a space).
std::string trimmed(const std::string& label) {
  return std::string(trim(label));
}

Shortcut command(std::string key) {
  return Shortcut{static_cast<std::uint8_t>(Modifier::Command), std::move(key)};
}

Shortcut command_and(Modifier extra, std::string key) {
  // Modifier is a scoped enum without bit operators, so the bits are joined as integers: Command
  // (1) with Shift (2) gives 3.
  return Shortcut{static_cast<std::uint8_t>(static_cast<std::uint8_t>(Modifier::Command) |
                                            static_cast<std::uint8_t>(extra)),
                  std::move(key)};
}

}  // namespace

std::string next_menu_id() {
  // One counter for the whole process, so identifiers stay unique across every menu made.
  static std::atomic<std::uint32_t> counter{1};
  // fetch_add returns the value before the addition, so the first identifier is "1". Relaxed order
  // is enough: each call gets its own number, and no other data is passed between threads through
  // the counter.
  return std::to_string(counter.fetch_add(1, std::memory_order_relaxed));
}

std::string strip_mnemonics(std::string_view label) {
  std::string out;
  out.reserve(label.size());
  for (std::size_t i = 0; i < label.size(); ++i) {
    // A single ampersand matches neither branch and so is dropped, also at the end of the label.
    if (label[i] != '&') {
      out.push_back(label[i]);
    } else if (i + 1 < label.size() && label[i + 1] == '&') {
      out.push_back('&');
      // Steps over the second ampersand of the pair, so that it cannot begin another one: "a&&&b"
      // becomes "a&b".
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
      return trimmed("Hide " + std::string(app_display_name));
    case PredefinedKind::HideOthers:
      return "Hide Others";
    case PredefinedKind::ShowAll:
      return "Show All";
    case PredefinedKind::CloseWindow:
      return "C&lose Window";
    case PredefinedKind::Quit:
      return trimmed("Quit " + std::string(app_display_name));
    case PredefinedKind::About:
      return trimmed("About " + std::string(app_display_name));
    case PredefinedKind::Services:
      return "Services";
    case PredefinedKind::BringAllToFront:
      return "Bring All to Front";
  }
  // Reached only by a value that is none of the enumerators.
  return "";
}

std::string display_label(const PredefinedItem& item, std::string_view app_display_name) {
  // The test is for presence, not for text: a label set to an empty string stays empty and does
  // not bring back the default.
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

}  // namespace vantorel
