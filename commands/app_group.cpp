/*
 * Answers a page's questions about the application and passes the reopen event on to the pages
 * that asked for it. Registering stores the page's channel with its webview label and document; a
 * lifecycle event then goes to each stored listener of that name through send_to_channel. The two
 * listener commands and the event handler share one list, which starts empty with each group made
 * and is held in memory only.
 */
#include "commands/app_group.hpp"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "commands/arguments.hpp"
#include "config/package_identity.hpp"
#include "shell/command_context.hpp"

namespace vantorel {
namespace {

using json = nlohmann::json;

constexpr const char* kReopenEvent = "reopen";

// A page's channel that hears one application event.
struct AppListener {
  std::string event;
  std::uint32_t channel = 0;
  std::string webview_label;
  desktop::DocumentId document;
  // Counted per listener, so one that registers late still starts at 0.
  std::uint64_t next_index = 0;  // of the next message on the channel
};

// The listeners of one run. Commands and lifecycle events both come on the main thread, the only
// one that touches the list.
class AppListeners {
 public:
  void add(AppListener listener) { listeners_.push_back(std::move(listener)); }
  // Erases every entry that matches on all three values, so a channel registered twice for an
  // event goes in one call; false means that none matched.
  bool remove(const std::string& event, std::uint32_t channel, const std::string& webview_label) {
    const auto gone = std::erase_if(listeners_, [&](const AppListener& l) {
      return l.event == event && l.channel == channel && l.webview_label == webview_label;
    });
    return gone > 0;
  }
  void deliver(CommandContext& shell, const std::string& event, const json& payload) {
    // Each listener reached is copied with the index of this message before its count moves on.
    std::vector<AppListener> reached;
    for (auto& listener : listeners_) {
      if (listener.event != event)
        continue;
      reached.push_back(listener);
      // The copy keeps the old count: the first message goes out as 0 while the stored listener
      // already stands at 1.
      ++listener.next_index;
    }
    // Sending walks the copies, so a change to listeners_ during a send cannot invalidate this
    // loop.
    for (const auto& l : reached) {
      shell.send_to_channel(l.webview_label, l.document, l.channel, l.next_index,
                            ChannelMessage{ChannelMessage::Kind::Json, payload.dump()});
    }
  }

 private:
  std::vector<AppListener> listeners_;
};

// Checks the name for both listener commands, so that asking for an event that is never raised
// fails at once instead of waiting in silence.
Result<std::string> app_event(const Arguments& args) {
  auto event = VANTOREL_TRY(args.required<std::string>("event"));
  if (event != kReopenEvent) {
    return args.invalid(
        "event", "the application raises no event `" + event + "`; it raises: " + kReopenEvent);
  }
  return event;
}

}  // namespace

CommandGroup app_command_group() {
  using Args = const Arguments&;
  using Call = const CommandCall&;
  // Shared ownership keeps the list alive as long as any of the handlers that captured it.
  auto listeners = std::make_shared<AppListeners>();
  CommandGroup group;
  group.name = "app";
  group.on_event = [listeners](CommandContext& shell, const LifecycleEvent& event) {
    if (const auto* reopen = std::get_if<Reopen>(&event)) {
      listeners->deliver(shell, kReopenEvent,
                         json{{"hasVisibleWindows", reopen->has_visible_windows}});
    }
  };
  group.on_command = command_table({
      {"name",
       [](CommandContext& shell, Call, Args) -> Result<json> {
         return json(shell.identity().name);
       }},
      {"version",
       [](CommandContext& shell, Call, Args) -> Result<json> {
         return json(shell.identity().version.to_string());
       }},
      {"identifier",
       [](CommandContext& shell, Call, Args) -> Result<json> {
         return json(shell.settings().identifier);
       }},
      {"vantorel_version",
       [](CommandContext&, Call, Args) -> Result<json> {
         return json(std::string(vantorel_version()));
       }},
      {"bundle_type", [](CommandContext&, Call, Args) -> Result<json> { return json(nullptr); }},
      {"supports_multiple_windows",
       [](CommandContext&, Call, Args) -> Result<json> { return json(true); }},
      {"register_listener",
       [listeners](CommandContext&, Call call, Args args) -> Result<json> {
         const auto event = VANTOREL_TRY(app_event(args));
         const auto channel = VANTOREL_TRY(args.required<std::uint32_t>("handler"));
         // The document is optional in a call, but a listener needs it as the target of later
         // sends; the test must stay ahead of the dereference below.
         if (!call.document)
           return fail("the page that asked to listen is no longer on show");
         listeners->add({event, channel, call.webview.label(), *call.document, 0});
         return json(nullptr);
       }},
      {"remove_listener",
       [listeners](CommandContext&, Call call, Args args) -> Result<json> {
         const auto event = VANTOREL_TRY(app_event(args));
         const auto channel = VANTOREL_TRY(args.required<std::uint32_t>("handler"));
         // The label comes from the call, not from the arguments, so a page can remove only
         // listeners registered under its own webview label.
         if (!listeners->remove(event, channel, call.webview.label())) {
           return args.invalid("handler", "no listener of `" + event + "` has the channel " +
                                              std::to_string(channel));
         }
         return json(nullptr);
       }},
  });
  return group;
}

}  // namespace vantorel
