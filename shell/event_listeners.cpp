/*
 * Keeps the event listeners that pages register and works out which of them an emission reaches.
 * Listeners live in two lists: listeners_ holds those that can hear emissions, aside_ those whose
 * document was left. show_document moves entries between the two, and deliveries and holds_close
 * read only the first, so being put aside is enough to silence a listener. Event targets are
 * turned from and to JSON through one table of kind names, kKinds.
 */
#include "shell/event_listeners.hpp"

#include <algorithm>
#include <array>
#include <utility>

namespace vantorel {
namespace {

using Kind = EventTarget::Kind;

// Both directions search this table, and to_json uses the entry it finds without a check, so every
// Kind needs a row here.
constexpr std::array<std::pair<std::string_view, Kind>, 5> kKinds = {{
    {"Any", Kind::Any},
    {"AnyLabel", Kind::AnyLabel},
    {"Window", Kind::Window},
    {"Webview", Kind::Webview},
    {"WebviewWindow", Kind::WebviewWindow},
}};

bool reaches(const EventTarget& listener, const std::optional<EventTarget>& to) {
  // The kind Any has to be settled before the labels are compared, as it aims at no label. After
  // that, a Window listener for "main" hears an emission to Window or AnyLabel "main", but not one
  // to Webview "main".
  if (!to || listener.kind == Kind::Any || to->kind == Kind::Any)
    return true;
  if (listener.label != to->label)
    return false;
  return listener.kind == to->kind || listener.kind == Kind::AnyLabel || to->kind == Kind::AnyLabel;
}

}  // namespace

bool is_valid_event_name(std::string_view name) {
  return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '/' || c == ':' || c == '_';
  });
}

Result<EventTarget> read_event_target(const nlohmann::json& value) {
  // The contains test comes before each lookup because operator[] on a const JSON object must not
  // be given a missing key.
  if (!value.is_object() || !value.contains("kind") || !value["kind"].is_string())
    return fail("an event target must be an object with a \"kind\"");
  const std::string kind = value["kind"].get<std::string>();
  const auto* found = std::find_if(kKinds.begin(), kKinds.end(),
                                   [&](const auto& entry) { return entry.first == kind; });
  if (found == kKinds.end())
    return fail("unknown event target kind \"" + kind + "\"");
  EventTarget target{found->second, {}};
  // A label sent along with Any is ignored, so targets of that kind read here compare equal.
  if (target.kind == Kind::Any)
    return target;
  if (!value.contains("label") || !value["label"].is_string())
    return fail("an event target of kind \"" + kind + "\" needs a \"label\"");
  target.label = value["label"].get<std::string>();
  return target;
}

nlohmann::json to_json(const EventTarget& target) {
  const auto* found = std::find_if(kKinds.begin(), kKinds.end(),
                                   [&](const auto& entry) { return entry.second == target.kind; });
  nlohmann::json value = {{"kind", std::string(found->first)}};
  if (target.kind != Kind::Any)
    value["label"] = target.label;
  return value;
}

std::uint32_t EventListeners::add(std::string event, EventTarget target, std::uint32_t handler,
                                  std::string webview_label, desktop::DocumentId document) {
  const std::uint32_t id = next_id_++;
  listeners_.push_back(PageListener{std::move(event), std::move(target), id, handler,
                                    std::move(webview_label), document});
  return id;
}

bool EventListeners::remove(std::string_view event, std::uint32_t id,
                            std::string_view webview_label, desktop::DocumentId document) {
  return std::erase_if(listeners_, [&](const PageListener& l) {
           // Asking for the event, web view and document as well as the id keeps one page from
           // removing a listener that another registered.
           return l.id == id && l.event == event && l.webview_label == webview_label &&
                  l.document == document;
         }) > 0;
}

void EventListeners::show_document(std::string_view webview_label, desktop::DocumentId document) {
  ++shows_;
  const auto of_webview = [&](const PageListener& l) { return l.webview_label == webview_label; };
  // The listeners of the documents left now wait; those of the document shown again come back.
  std::vector<PageListener> shown;
  for (PageListener& l : listeners_) {
    if (of_webview(l) && l.document != document)
      aside_.push_back({std::move(l), shows_});
    else
      shown.push_back(std::move(l));
  }
  std::vector<Aside> waiting;
  for (Aside& a : aside_) {
    if (of_webview(a.listener) && a.listener.document == document)
      shown.push_back(std::move(a.listener));
    else
      waiting.push_back(std::move(a));
  }
  // Both loops moved elements out of the old lists, so these must be replaced before anything
  // reads them again. A listener that came back now stands behind those that stayed, whatever
  // their ids.
  listeners_ = std::move(shown);
  aside_ = std::move(waiting);

  // Of the web view's documents that wait, those left longest ago go. All listeners of one
  // document were left at once.
  std::vector<std::pair<std::uint64_t, desktop::DocumentId>> documents;
  for (const Aside& a : aside_) {
    const std::pair<std::uint64_t, desktop::DocumentId> entry{a.left, a.listener.document};
    if (of_webview(a.listener) &&
        std::find(documents.begin(), documents.end(), entry) == documents.end())
      documents.push_back(entry);
  }
  if (documents.size() <= kDocumentsKeptAside)
    return;
  // With documents left at shows 3, 5, 6, 8 and 9, the sort gives 9, 8, 6, 5, 3 and the resize
  // drops 3, whose listeners are then erased.
  std::sort(documents.begin(), documents.end(),
            [](const auto& a, const auto& b) { return a.first > b.first; });
  documents.resize(kDocumentsKeptAside);
  std::erase_if(aside_, [&](const Aside& a) {
    return of_webview(a.listener) &&
           std::none_of(documents.begin(), documents.end(),
                        [&](const auto& kept) { return kept.second == a.listener.document; });
  });
}

void EventListeners::forget_webview(std::string_view webview_label) {
  const auto of_webview = [&](const PageListener& l) { return l.webview_label == webview_label; };
  std::erase_if(listeners_, of_webview);
  std::erase_if(aside_, [&](const Aside& a) { return of_webview(a.listener); });
}

std::vector<EventDelivery> EventListeners::deliveries(std::string_view event,
                                                      const std::optional<EventTarget>& to) const {
  std::vector<EventDelivery> out;
  for (const auto& listener : listeners_) {
    if (listener.event != event || !reaches(listener.target, to))
      continue;
    auto same_document = [&](const EventDelivery& d) {
      return d.webview_label == listener.webview_label && d.document == listener.document;
    };
    auto delivery = std::find_if(out.begin(), out.end(), same_document);
    if (delivery == out.end()) {
      out.push_back(EventDelivery{listener.webview_label, listener.document, {}});
      // The push_back can invalidate the iterator, so it is taken again from the end.
      delivery = out.end() - 1;
    }
    delivery->listener_ids.push_back(listener.id);
  }
  return out;
}

// A listener aimed at Any or AnyLabel does not hold the close, even though an emission to the
// window may reach it.
bool EventListeners::holds_close(std::string_view window_label) const {
  return std::any_of(listeners_.begin(), listeners_.end(), [&](const PageListener& l) {
    return l.event == kCloseRequestedEvent && l.target.label == window_label &&
           (l.target.kind == Kind::Window || l.target.kind == Kind::WebviewWindow);
  });
}

}  // namespace vantorel
