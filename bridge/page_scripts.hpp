// The page side of the command bridge: the scripts every top-level document of the window gets
// before its own, and the scripts the shell runs in a loaded page to answer it. The scripts are
// written in bridge/scripts/*.js; here they are rendered with the bridge's words
// (bridge/vocabulary.hpp) and the values of the run, each value written as a literal.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vantorel {

struct PageScriptValues {
  std::string invoke_key;
  std::string window_label;
  std::string webview_label;
};

// Scripts 2 to 5 of the window, in the order they are installed after the post:
// shell marker and internals object, request sender, metadata, bridge bundle.
std::vector<std::string> bridge_scripts(const PageScriptValues& values);

// The zoom keys, installed last and only when the window's zoom hotkeys are enabled.
std::string zoom_keys_script();

// The command groups' scripts, unwrapped: the shell installs each as
// "(function () { " + script + " })();", in the registry's order.
std::string opener_group_script();
std::string path_group_script();
std::string event_group_script();
std::string window_group_script();
std::string webview_group_script();

// Delivers an event to the page's listeners with these ids. The payload is JSON text; text that
// does not parse is delivered as null.
std::string event_delivery_script(std::string_view event_name, std::string_view payload_json,
                                  const std::vector<std::uint32_t>& listener_ids);

// Records a listener that the page registered through the event group: the listener id under
// the event name, with its target (JSON text) and its handler's callback id.
std::string listener_registration_script(std::string_view event_name, std::uint32_t listener_id,
                                         std::string_view target_json, std::uint32_t handler_id);

// One message of a channel: JSON text, or raw bytes.
struct ChannelMessage {
  enum class Kind { Json, Bytes };
  Kind kind = Kind::Json;
  std::string data;
};

// The largest JSON message, and the largest raw one, that travel inside the delivery script.
inline constexpr std::size_t kMaxInlineJsonMessage = 8191;
inline constexpr std::size_t kMaxInlineRawMessage = 1023;

// Delivers message `index` of the channel whose callback id is `channel_id`. A larger message
// is kept by `keep`, which returns the data id under which the page fetches it with the channel
// fetch command; `keep` is called only then.
std::string channel_delivery_script(std::uint32_t channel_id, std::uint64_t index,
                                    const ChannelMessage& message,
                                    const std::function<std::string()>& keep);

}  // namespace vantorel
