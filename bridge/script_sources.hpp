// The page scripts of bridge/scripts, compiled in as they are written: templates whose
// __RENDER_NAME__ tokens page_scripts.cpp fills in. The build writes their definitions with
// tools/embed_scripts.py.
#pragma once

#include <span>
#include <string_view>

namespace vantorel::script_sources {

// Installed in every top-level document, in this order.
extern const std::string_view kInternals;
extern const std::string_view kRequestSender;
extern const std::string_view kMetadata;
extern const std::string_view kBridgeBundle;
// The command groups' scripts, each wrapped in a function by the shell.
extern const std::string_view kOpenerGroup;
extern const std::string_view kPathGroup;
extern const std::string_view kEventGroup;
extern const std::string_view kWindowGroup;
extern const std::string_view kWebviewGroup;
// Installed only when the window's zoom keys are enabled.
extern const std::string_view kZoomKeys;
// Evaluated by the shell in a loaded page.
extern const std::string_view kEventDelivery;
extern const std::string_view kListenerRegistration;
extern const std::string_view kChannelMessage;
extern const std::string_view kChannelFetch;

struct Source {
  std::string_view file;
  std::string_view text;
};

// Every script above, with the name of its file.
std::span<const Source> all();

}  // namespace vantorel::script_sources
