/*
 * Builds the scripts the shell runs in a page by filling the tokens of fixed script sources with
 * values. Each value is turned into JavaScript source text before it reaches the renderer, which
 * inserts it unchanged, so escaping is the duty of whoever fills the map. Words of the bridge come
 * from one shared table, and values of a single script are passed along with it. JSON is read and
 * written again on the way, while raw bytes become an array buffer expression.
 */
#include "bridge/page_scripts.hpp"

#include <cctype>
#include <map>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "base/json_depth.hpp"
#include "base/log.hpp"
#include "bridge/js_literal.hpp"
#include "bridge/json_expression.hpp"
#include "bridge/json_reader.hpp"
#include "bridge/script_sources.hpp"
#include "bridge/vocabulary.hpp"
#include "content/schemes.hpp"

namespace vantorel {

namespace {

namespace vocab = vocabulary;
using Values = std::map<std::string_view, std::string>;

// The bridge's words, which every script may use.
const Values& vocabulary_values() {
  // Built on the first call and shared afterwards; the language makes that first initialization
  // thread-safe. The keys are views of string literals, so they stay valid as long as the map
  // does.
  static const Values values = {
      {"SHELL_MARKER", js_string_literal(vocab::kShellMarker)},
      {"INTERNALS", js_string_literal(vocab::kInternals)},
      {"PATTERN_MEMBER", js_string_literal(vocab::kPatternMember)},
      {"EVENT_INTERNALS", js_string_literal(vocab::kEventInternals)},
      {"LISTENERS_FUNCTION", js_string_literal(vocab::kListenersFunction)},
      {"LISTENERS_OBJECT", js_string_literal(vocab::kListenersObject)},
      {"SERIALIZE_HOOK", js_string_literal(vocab::kSerializeHook)},
      {"INVOKE_KEY_MEMBER", js_string_literal(vocab::kInvokeKeyMember)},
      {"CALLBACK_HEADER", js_string_literal(vocab::kCallbackHeader)},
      {"ERROR_HEADER", js_string_literal(vocab::kErrorHeader)},
      {"INVOKE_KEY_HEADER", js_string_literal(vocab::kInvokeKeyHeader)},
      {"RESPONSE_STATUS_HEADER", js_string_literal(vocab::kResponseStatusHeader)},
      {"CHANNEL_DATA_ID_HEADER", js_string_literal(vocab::kChannelDataIdHeader)},
      {"CHANNEL_FETCH_COMMAND", js_string_literal(vocab::kChannelFetchCommand)},
      {"DRAG_REGION_ATTRIBUTE", js_string_literal(vocab::kDragRegionAttribute)},
      {"PATTERN", js_string_literal(vocab::kPattern)},
      {"OPERATING_SYSTEM", js_string_literal(vocab::kOperatingSystem)},
      {"IPC_SCHEME", js_string_literal(kIpcScheme)},
  };
  return values;
}

constexpr std::string_view kTokenStart = "__RENDER_";

// Replaces every __RENDER_NAME__ token of the script by the value of NAME, in one pass over the
// script: a value is never read again, so text inside a value that looks like a token stays
// data. A token without a value is a mistake of the script and throws.
std::string render(std::string_view script, const Values& values = {}) {
  std::string out;
  out.reserve(script.size());
  std::size_t at = 0;
  while (true) {
    const std::size_t token = script.find(kTokenStart, at);
    if (token == std::string_view::npos)
      break;
    // The run takes in every capital, digit and underscore, so a token must be followed by some
    // other character. "__RENDER_A____RENDER_B__" would be read as the single name
    // "A____RENDER_B", not as two tokens.
    std::size_t end = token + kTokenStart.size();
    while (end < script.size() &&
           (std::isupper(static_cast<unsigned char>(script[end])) ||
            std::isdigit(static_cast<unsigned char>(script[end])) || script[end] == '_'))
      ++end;
    const std::string_view run =
        script.substr(token + kTokenStart.size(), end - token - kTokenStart.size());
    // Three characters are the least a run can have: one of the name and the two closing
    // underscores. For "__RENDER_EVENT__" the run is "EVENT__" and the name "EVENT".
    if (run.size() < 3 || !run.ends_with("__"))
      throw std::logic_error("malformed token in a page script");
    const std::string_view name = run.substr(0, run.size() - 2);
    // The script's own values are looked up first, so one of them would take precedence over a
    // bridge word of the same name.
    auto value = values.find(name);
    if (value == values.end()) {
      value = vocabulary_values().find(name);
      if (value == vocabulary_values().end())
        throw std::logic_error("no value for " + std::string(name) + " in a page script");
    }
    out.append(script.substr(at, token - at));
    out.append(value->second);
    // The search resumes in the script after the token, never in `out`; this is what keeps
    // inserted values from being scanned for tokens.
    at = end;
  }
  out.append(script.substr(at));
  return out;
}

// JSON text as a JavaScript literal: read and written again in ASCII, so the value is one
// literal whatever the text held, and then as the expression whose value JSON.parse would give.
// Text that does not read becomes null.
std::string json_literal(std::string_view json_text) {
  const auto value = read_json_text(json_text, kMaxJsonDepth);
  if (!value) {
    log::warn("a page script was given text that is no JSON; it delivers null instead");
    return "null";
  }
  std::string literal;
  // The arguments ask for compact output with every non-ASCII character escaped, so the line and
  // paragraph separators are already escapes here. What is left for the expression writer is a
  // member named "__proto__", which dump writes plainly and which must become a computed name.
  append_json_expression(literal, value->dump(-1, ' ', true));
  return literal;
}

// The bytes 0x00 and 0xFF become "new Uint8Array([0,255]).buffer", and no bytes at all give an
// empty buffer. The cast to unsigned char matters: where char is signed, 0xFF would otherwise be
// written as -1.
std::string bytes_literal(std::string_view bytes) {
  std::string out = "new Uint8Array([";
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i > 0)
      out += ',';
    out += std::to_string(static_cast<unsigned char>(bytes[i]));
  }
  return out + "]).buffer";
}

}  // namespace

// The key and the labels go in as string literals, quotes included, so the script sources must not
// put quotes around these tokens.
std::vector<std::string> bridge_scripts(const PageScriptValues& values) {
  return {
      render(script_sources::kInternals),
      render(script_sources::kRequestSender,
             {{"INVOKE_KEY", js_string_literal(values.invoke_key)}}),
      render(script_sources::kMetadata,
             {{"WINDOW_LABEL", js_string_literal(values.window_label)},
              {"WEBVIEW_LABEL", js_string_literal(values.webview_label)}}),
      render(script_sources::kBridgeBundle),
  };
}

// This script and the group scripts below pass no values of their own. Their sources may use only
// bridge words; any other token makes render throw std::logic_error.
std::string zoom_keys_script() {
  return render(script_sources::kZoomKeys);
}
std::string opener_group_script() {
  return render(script_sources::kOpenerGroup);
}
std::string path_group_script() {
  return render(script_sources::kPathGroup);
}
std::string event_group_script() {
  return render(script_sources::kEventGroup);
}
std::string window_group_script() {
  return render(script_sources::kWindowGroup);
}
std::string webview_group_script() {
  return render(script_sources::kWebviewGroup);
}

std::string event_delivery_script(std::string_view event_name, std::string_view payload_json,
                                  const std::vector<std::uint32_t>& listener_ids) {
  // The payload is read as JSON first, so a malformed one still yields a delivery script, with
  // null as payload. The listener ids are written as an array such as [3,7], or [] when there are
  // none.
  return render(script_sources::kEventDelivery,
                {{"EVENT", js_string_literal(event_name)},
                 {"PAYLOAD", json_literal(payload_json)},
                 {"LISTENER_IDS", nlohmann::json(listener_ids).dump()}});
}

std::string listener_registration_script(std::string_view event_name, std::uint32_t listener_id,
                                         std::string_view target_json, std::uint32_t handler_id) {
  // The ids are plain decimal digits and need no escaping; the event name and the target are
  // arbitrary text and go through the literal writers.
  return render(script_sources::kListenerRegistration,
                {{"EVENT", js_string_literal(event_name)},
                 {"LISTENER_ID", std::to_string(listener_id)},
                 {"TARGET", json_literal(target_json)},
                 {"HANDLER_ID", std::to_string(handler_id)}});
}

// A message up to the limit of its kind, the limit included, is written into the script itself. A
// larger one is left out, and the script carries an id in its place.
std::string channel_delivery_script(std::uint32_t channel_id, std::uint64_t index,
                                    const ChannelMessage& message,
                                    const std::function<std::string()>& keep) {
  const bool json = message.kind == ChannelMessage::Kind::Json;
  Values values = {{"CHANNEL_ID", std::to_string(channel_id)}, {"INDEX", std::to_string(index)}};
  // The limit is compared with the size of the message's data, not of the literal made from it; a
  // raw byte can take up to four characters there, as in "255,".
  if (json && message.data.size() <= kMaxInlineJsonMessage) {
    values.emplace("MESSAGE", json_literal(message.data));
    return render(script_sources::kChannelMessage, values);
  }
  if (!json && message.data.size() <= kMaxInlineRawMessage) {
    values.emplace("MESSAGE", bytes_literal(message.data));
    return render(script_sources::kChannelMessage, values);
  }
  // `keep` is called on this path alone, and once, so a message delivered inline never triggers
  // it. The string it returns is all the script learns about the data, besides the channel id and
  // the index.
  values.emplace("DATA_ID", js_string_literal(keep()));
  return render(script_sources::kChannelFetch, values);
}

}  // namespace vantorel
