/*
 * Reads one window's settings from JSON, given as text or as a parsed value, and refuses unknown
 * keys, doubled keys and values of the wrong kind. The text overload checks depth and NUL
 * characters, parses, and passes the value to the other overload, so both apply the same rules.
 * Each key is looked up in a table of spellings that leads to a row of kKeys, whose reader fills
 * one field of a WindowSettings that starts with the defaults. The first fault ends the reading,
 * and its message names the key as the caller spelled it.
 */
#include "config/window_settings_json.hpp"

#include <map>
#include <optional>
#include <string>

#include "base/absolute_uri.hpp"
#include "base/json_depth.hpp"
#include "config/window_settings_values.hpp"

namespace vantorel {
namespace {

using json = nlohmann::json;
using json_values::Problem;
using json_values::Read;
using json_values::read;

using Reader = Read (*)(const json&, WindowSettings&);

// Each field gets its own plain function at compile time, so its address fits in the key table.
// The field's type picks the `read` overload, which is why a row names only the member.
template <auto Member>
Read member(const json& value, WindowSettings& settings) {
  return read(value, settings.*Member);
}

// A width or height; an optional one may be null, which leaves it unset.
template <auto Member>
Read length(const json& value, WindowSettings& settings) {
  auto& out = settings.*Member;
  // Only an optional has reset(), so this branch is compiled for the minimum and maximum sizes and
  // left out for `width` and `height`, where a null goes on to read_length() like any other value.
  if constexpr (requires { out.reset(); }) {
    if (value.is_null()) {
      out.reset();
      return {};
    }
  }
  // Read into a local because the field may be an optional, while read_length() is given a plain
  // double.
  double number = 0;
  VANTOREL_TRY(json_values::read_length(value, number));
  out = number;
  return {};
}

// Needs its own reader because the text must also parse as an absolute URL. An unset value skips
// that check and clears the field.
Read proxy_url(const json& value, WindowSettings& settings) {
  std::optional<std::string> text;
  VANTOREL_TRY(read(value, text));
  if (text) {
    if (auto parsed = parse_absolute_uri(*text); !parsed) {
      return Problem{"", "must be an absolute URL, got " + json_values::quoted(value) + " (" +
                             parsed.error().message + ")"};
    }
  }
  // The text is stored as it was given; the parsed form serves only for the check.
  settings.proxy_url = std::move(text);
  return {};
}

// Whether a key may also be written with hyphens, as in "min-width" for "minWidth".
enum class KebabAlias { Accepted, Refused };

// How one key is spelled and read. The defaults let a usual row give just a name and a reader. A
// field of WindowSettings without a row cannot be set from JSON, since its key would be refused as
// unknown.
struct KeyRow {
  std::string_view name;
  Reader read;
  KebabAlias kebab = KebabAlias::Accepted;
  std::string_view extra_alias = {};
};

using W = WindowSettings;

// One row per key, in the order of the settings table.
constexpr KeyRow kKeys[] = {
    {"label", member<&W::label>},
    {"create", member<&W::create>},
    {"url", member<&W::url>},
    {"userAgent", member<&W::user_agent>},
    {"dragDropEnabled", member<&W::drag_drop_enabled>},
    {"center", member<&W::center>},
    {"x", member<&W::x>},
    {"y", member<&W::y>},
    {"width", length<&W::width>},
    {"height", length<&W::height>},
    {"minWidth", length<&W::min_width>},
    {"minHeight", length<&W::min_height>},
    {"maxWidth", length<&W::max_width>},
    {"maxHeight", length<&W::max_height>},
    {"preventOverflow", member<&W::prevent_overflow>},
    {"resizable", member<&W::resizable>},
    {"maximizable", member<&W::maximizable>},
    {"minimizable", member<&W::minimizable>},
    {"closable", member<&W::closable>},
    {"title", member<&W::title>},
    {"fullscreen", member<&W::fullscreen>},
    {"focus", member<&W::focus>},
    {"focusable", member<&W::focusable>},
    {"transparent", member<&W::transparent>},
    {"maximized", member<&W::maximized>},
    {"visible", member<&W::visible>},
    {"decorations", member<&W::decorations>},
    {"alwaysOnBottom", member<&W::always_on_bottom>},
    {"alwaysOnTop", member<&W::always_on_top>},
    {"visibleOnAllWorkspaces", member<&W::visible_on_all_workspaces>},
    {"contentProtected", member<&W::content_protected>},
    {"skipTaskbar", member<&W::skip_taskbar>},
    {"windowClassname", member<&W::window_classname>, KebabAlias::Refused},
    {"theme", member<&W::theme>},
    {"titleBarStyle", member<&W::title_bar_style>},
    {"trafficLightPosition", member<&W::traffic_light_position>},
    {"hiddenTitle", member<&W::hidden_title>},
    {"acceptFirstMouse", member<&W::accept_first_mouse>},
    {"tabbingIdentifier", member<&W::tabbing_identifier>},
    {"additionalBrowserArgs", member<&W::additional_browser_args>},
    {"shadow", member<&W::shadow>},
    {"windowEffects", member<&W::window_effects>},
    {"incognito", member<&W::incognito>},
    {"parent", member<&W::parent>},
    {"proxyUrl", proxy_url},
    {"zoomHotkeysEnabled", member<&W::zoom_hotkeys_enabled>},
    {"browserExtensionsEnabled", member<&W::browser_extensions_enabled>},
    {"useHttpsScheme", member<&W::use_https_scheme>},
    {"devtools", member<&W::devtools>},
    {"backgroundColor", member<&W::background_color>},
    {"backgroundThrottling", member<&W::background_throttling>},
    {"javascriptDisabled", member<&W::javascript_disabled>},
    {"allowLinkPreview", member<&W::allow_link_preview>},
    {"disableInputAccessoryView", member<&W::disable_input_accessory_view>, KebabAlias::Accepted,
     "disable_input_accessory_view"},
    {"dataDirectory", member<&W::data_directory>},
    {"dataStoreIdentifier", member<&W::data_store_identifier>},
    {"scrollBarStyle", member<&W::scroll_bar_style>},
    {"activityName", member<&W::activity_name>},
    {"createdByActivityName", member<&W::created_by_activity_name>},
    {"requestedBySceneIdentifier", member<&W::requested_by_scene_identifier>},
    {"generalAutofillEnabled", member<&W::general_autofill_enabled>},
};

// "minWidth" -> "min-width".
std::string kebab_case(std::string_view camel) {
  // Every capital becomes a hyphen and its small letter, so "useHttpsScheme" gives
  // "use-https-scheme", and a name without capitals such as "label" stays as it is.
  std::string kebab;
  for (char c : camel) {
    if (c >= 'A' && c <= 'Z') {
      kebab += '-';
      kebab += static_cast<char>(c - 'A' + 'a');
    } else {
      kebab += c;
    }
  }
  return kebab;
}

// Every accepted spelling -> its row in kKeys.
const std::map<std::string, std::size_t, std::less<>>& spellings() {
  // Built on the first call and kept for later ones. Keys map to row numbers so that different
  // spellings of one key can be recognised as the same.
  static const auto table = [] {
    std::map<std::string, std::size_t, std::less<>> names;
    for (std::size_t row = 0; row < std::size(kKeys); ++row) {
      const KeyRow& key = kKeys[row];
      // emplace() keeps an entry that is already there, so adding the hyphenated form of "label",
      // which is the same text, changes nothing.
      names.emplace(std::string(key.name), row);
      if (key.kebab == KebabAlias::Accepted)
        names.emplace(kebab_case(key.name), row);
      if (!key.extra_alias.empty())
        names.emplace(std::string(key.extra_alias), row);
    }
    return names;
  }();
  return table;
}

// Adds the common prefix. The public overloads pass on errors from read_object() unchanged, so the
// prefix appears once.
Error settings_error(std::string_view text) {
  return fail("window settings: " + std::string(text));
}

Result<WindowSettings> read_object(const json& object) {
  if (!object.is_object())
    return settings_error("expected an object, got " + json_values::describe(object));
  // Keys that are left out keep these defaults, so "{}" is a valid entry.
  WindowSettings settings;
  // The spelling each row was given under, to refuse a key given twice.
  std::map<std::size_t, std::string> given;
  // nlohmann::json keeps object keys sorted, so with several faults the one reported belongs to
  // the first key in that order, not the first in the text.
  for (const auto& [key, value] : object.items()) {
    auto spelling = spellings().find(key);
    if (spelling == spellings().end())
      return settings_error("unknown key \"" + key + "\"");
    const std::size_t row = spelling->second;
    // Giving both "minWidth" and "min-width" leads to one row twice; the second emplace() fails
    // and hands back the earlier spelling for the message. The same spelling cannot come up twice
    // here, because a JSON object holds each key once.
    if (auto [earlier, fresh] = given.emplace(row, key); !fresh) {
      return settings_error("\"" + earlier->second + "\" and \"" + key + "\" name the same key");
    }
    // `where` directly follows the key inside the quotes, so a reader can point to a place within
    // the value. Fields already filled are dropped with the local settings on failure.
    if (const Read outcome = kKeys[row].read(value, settings); !outcome) {
      const Problem& problem = outcome.error();
      return settings_error("\"" + key + problem.where + "\" " + problem.what);
    }
  }
  return settings;
}

}  // namespace

Result<WindowSettings> read_window_settings(const nlohmann::json& object) {
  // The readers check every type before they convert, so nothing below should throw; this is
  // the guarantee for callers that it never does.
  try {
    return read_object(object);
  } catch (const json::exception& error) {
    return settings_error(error.what());
  }
}

Result<WindowSettings> read_window_settings(std::string_view json_text) {
  // Runs on the raw text before the parser sees it, so that a text beyond the limit never becomes
  // a nested value.
  if (json_nests_deeper_than(json_text, kMaxJsonDepth))
    return settings_error("malformed JSON: nested deeper than " + std::to_string(kMaxJsonDepth) +
                          " levels");
  // The general reader takes a NUL for the end of its input and reads "{}\0…" as "{}"; no NUL
  // may stand anywhere in JSON, so such a text is malformed.
  if (const std::size_t nul = json_text.find('\0'); nul != std::string_view::npos)
    return settings_error("malformed JSON: a NUL character at byte " + std::to_string(nul));
  json object;
  try {
    object = json::parse(json_text);
  } catch (const json::exception& error) {
    // The library's messages start with a tag such as "[json.exception.parse_error.101] ".
    std::string_view message = error.what();
    // The tag is cut only when both its start and its end are found; any other message is kept
    // whole. The 2 skips the bracket and the space after it.
    if (auto tag_end = message.find("] ");
        message.starts_with("[json.") && tag_end != std::string_view::npos) {
      message.remove_prefix(tag_end + 2);
    }
    // Copied into a string here because the view points into the exception, which ends with this
    // handler.
    return settings_error("malformed JSON: " + std::string(message));
  }
  // Valid JSON of another kind, such as "[]", gets this far and is refused there as not being an
  // object.
  return read_window_settings(object);
}

}  // namespace vantorel
