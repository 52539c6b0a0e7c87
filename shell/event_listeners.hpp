// The events that pages listen for through the event command group: each listener belongs to one
// document of one web view and aims at every window and web view or at one label. The shell
// emits an event by finding, per document, the ids of its listeners that the emission reaches;
// the page's own dispatch function calls their handlers. Main thread only, as are the commands
// and the page events that reach them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/result.hpp"
#include "desktop/desktop.hpp"

namespace vantorel {

// The event the shell emits to a window's pages when the user asks to close it. A page that
// listens for it aimed at the window holds the close back.
inline constexpr std::string_view kCloseRequestedEvent = "vantorel://close-requested";

// Event names are made of ASCII letters, digits and "-", "/", ":", "_", so that a name can never
// be more than data wherever it is written.
bool is_valid_event_name(std::string_view name);

// Where a listener listens, or where an emission goes. JSON form: {"kind": "Any"} or
// {"kind": "AnyLabel" | "Window" | "Webview" | "WebviewWindow", "label": "<label>"}.
struct EventTarget {
  enum class Kind { Any, AnyLabel, Window, Webview, WebviewWindow };
  Kind kind = Kind::Any;
  std::string label;
  bool operator==(const EventTarget&) const = default;
};

Result<EventTarget> read_event_target(const nlohmann::json& value);
nlohmann::json to_json(const EventTarget& target);

struct PageListener {
  std::string event;
  EventTarget target;
  std::uint32_t id = 0;
  std::uint32_t handler = 0;  // the page's callback id
  std::string webview_label;
  desktop::DocumentId document;
};

// The listeners of one document that an emission reaches.
struct EventDelivery {
  std::string webview_label;
  desktop::DocumentId document;
  std::vector<std::uint32_t> listener_ids;
};

// How many documents a web view left whose listeners wait for the document to be shown again:
// as many as an engine's back/forward cache keeps pages (a few), so a page it restores finds its
// listeners, and few enough that pages left long ago hold nothing.
inline constexpr std::size_t kDocumentsKeptAside = 4;

class EventListeners {
 public:
  // Registers the listener and returns its id (unique for the run).
  std::uint32_t add(std::string event, EventTarget target, std::uint32_t handler,
                    std::string webview_label, desktop::DocumentId document);
  // Removes the document's listener with that id for that event; false when there is none.
  bool remove(std::string_view event, std::uint32_t id, std::string_view webview_label,
              desktop::DocumentId document);
  // The web view shows this document, a new one or one it showed before. The listeners of its
  // other documents are put aside: the engine's back/forward cache keeps a page that was left,
  // with its window and the listeners the page registered, and may show it again, whose
  // listeners then come back (and hear emissions again, under the ids the page knows them by).
  // Listeners put aside hear nothing and hold no close. Those of the documents left longest ago
  // go once more than kDocumentsKeptAside documents of the web view wait.
  void show_document(std::string_view webview_label, desktop::DocumentId document);
  // The web view went: all its listeners go.
  void forget_webview(std::string_view webview_label);

  // The documents with listeners for the event that the emission reaches: an emission to no
  // target reaches every listener; one to a target reaches the listeners that aim at every
  // window and web view and those that aim at the target's label (with the same kind, or any
  // kind when either side says AnyLabel).
  std::vector<EventDelivery> deliveries(std::string_view event,
                                        const std::optional<EventTarget>& to) const;

  // Whether a page listens for the close request aimed at the window (as a window or as a web
  // view's window).
  bool holds_close(std::string_view window_label) const;

 private:
  std::vector<PageListener> listeners_;
  // The listeners of documents their web view no longer shows, each with the number of the
  // show_document that left its document (a later one left it more recently).
  struct Aside {
    PageListener listener;
    std::uint64_t left = 0;
  };
  std::vector<Aside> aside_;
  std::uint64_t shows_ = 0;
  std::uint32_t next_id_ = 1;
};

}  // namespace vantorel
