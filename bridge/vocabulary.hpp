// The command bridge's own words: every name that the page scripts and the shell must agree on.
// Each is defined here once; the page scripts are rendered with these values, never with a
// second spelling. docs/bridge.md lists them with what each names.
//
// Two words that are easy to mix up: the post is the web view's own way for a page to send the
// shell a text (window.ipc.postMessage), and a command request travels over it when the ipc
// scheme cannot be fetched; a channel is what a page makes to hear what commands stream to it
// (events, channel data), its messages delivered by script or fetched with the channel command.
#pragma once

#include <string_view>

namespace vantorel::vocabulary {

// --- On `window` --------------------------------------------------------------------------------
// The shell marker: true in every top-level document the shell shows.
inline constexpr std::string_view kShellMarker = "__VANTOREL__";
// The internals object that the bridge's functions hang from.
inline constexpr std::string_view kInternals = "__VANTOREL_INTERNALS__";
// The internals member holding the pattern descriptor.
inline constexpr std::string_view kPatternMember = "__VANTOREL_PATTERN__";
// The event internals object (its one member is unregisterListener).
inline constexpr std::string_view kEventInternals = "__VANTOREL_EVENT_INTERNALS__";
// The window members of event dispatch and of the page's listeners.
inline constexpr std::string_view kListenersFunction =
    "__internal_unstable_listeners_function_id__";
inline constexpr std::string_view kListenersObject = "__internal_unstable_listeners_object_id__";

// --- In payloads and messages -----------------------------------------------------------------
// A payload object with a member of this name is sent as what calling that member returns.
inline constexpr std::string_view kSerializeHook = "__VANTOREL_TO_IPC__";
// The member of a post request that carries the invoke key.
inline constexpr std::string_view kInvokeKeyMember = "__VANTOREL_INVOKE_KEY__";

// --- Headers of the ipc scheme ----------------------------------------------------------------
inline constexpr std::string_view kCallbackHeader = "Vantorel-Callback";
inline constexpr std::string_view kErrorHeader = "Vantorel-Error";
inline constexpr std::string_view kInvokeKeyHeader = "Vantorel-Invoke-Key";
// On every answer: "ok" or "error".
inline constexpr std::string_view kResponseStatusHeader = "Vantorel-Response";
// On a channel fetch: the data id of the message it collects.
inline constexpr std::string_view kChannelDataIdHeader = "Vantorel-Channel-Data-Id";

// --- Channels ----------------------------------------------------------------------------------
// The reserved name of the channel group, and its one command, which no permission guards.
inline constexpr std::string_view kChannelGroup = "__VANTOREL_CHANNEL__";
inline constexpr std::string_view kChannelFetchCommand = "plugin:__VANTOREL_CHANNEL__|fetch";

// --- Pages ---------------------------------------------------------------------------------------
// The attribute that makes an element (and, with "deep", its content) a window drag region.
inline constexpr std::string_view kDragRegionAttribute = "data-vantorel-drag-region";
// The pattern descriptor's one value in this application.
inline constexpr std::string_view kPattern = "brownfield";
// The operating-system name the page scripts are rendered with on this desktop.
inline constexpr std::string_view kOperatingSystem = "linux";

}  // namespace vantorel::vocabulary
