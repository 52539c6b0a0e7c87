// The listeners that pages register through the event group, and which of them an emission
// reaches.
#include "shell/event_listeners.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>
#include "tests/unit/id_literals.hpp"

namespace vantorel {
namespace {

using testing::operator""_document;

using Kind = EventTarget::Kind;

TEST(EventNames, OnlyASafeSetOfCharacters) {
  for (const char* good : {"ready", "vantorel://close-requested", "a_b/c:d-1"})
    EXPECT_TRUE(is_valid_event_name(good)) << good;
  for (const char* bad : {"", "with space", "quote'", "double\"", "back\\slash", "</script>",
                          "semi;colon", "new\nline", "caf\xC3\xA9"})
    EXPECT_FALSE(is_valid_event_name(bad)) << bad;
}

TEST(EventTargets, ReadAndWrittenAsJson) {
  const std::vector<std::pair<nlohmann::json, EventTarget>> good = {
      {{{"kind", "Any"}}, {Kind::Any, ""}},
      {{{"kind", "Window"}, {"label", "main"}}, {Kind::Window, "main"}},
      {{{"kind", "WebviewWindow"}, {"label", "main"}}, {Kind::WebviewWindow, "main"}},
      {{{"kind", "AnyLabel"}, {"label", "x"}}, {Kind::AnyLabel, "x"}},
  };
  for (const auto& [json, target] : good) {
    auto read = read_event_target(json);
    ASSERT_TRUE(read.ok()) << json.dump();
    EXPECT_EQ(*read, target);
    EXPECT_EQ(to_json(target), json);
  }
  for (const char* bad : {R"(null)", R"({})", R"({"kind":"Everyone"})", R"({"kind":"Window"})",
                          R"({"kind":"Webview","label":3})"}) {
    EXPECT_FALSE(read_event_target(nlohmann::json::parse(bad)).ok()) << bad;
  }
}

TEST(EventListeners, AnEmissionReachesTheListenersItsTargetNamesGroupedByDocument) {
  EventListeners listeners;
  const auto any = listeners.add("tick", {Kind::Any, ""}, 11, "main", 1_document);
  const auto window = listeners.add("tick", {Kind::Window, "main"}, 12, "main", 1_document);
  const auto other = listeners.add("tick", {Kind::Window, "other"}, 13, "main", 2_document);
  const auto label = listeners.add("tick", {Kind::AnyLabel, "main"}, 14, "side", 3_document);
  listeners.add("tock", {Kind::Any, ""}, 15, "main", 1_document);

  struct Case {
    const char* name;
    std::optional<EventTarget> to;
    std::vector<std::vector<std::uint32_t>> ids;  // per document, in registration order
  };
  const Case cases[] = {
      {"everyone", std::nullopt, {{any, window}, {other}, {label}}},
      {"window main", EventTarget{Kind::Window, "main"}, {{any, window}, {label}}},
      {"webview main", EventTarget{Kind::Webview, "main"}, {{any}, {label}}},
      {"any label other", EventTarget{Kind::AnyLabel, "other"}, {{any}, {other}}},
      {"to any", EventTarget{Kind::Any, ""}, {{any, window}, {other}, {label}}},
  };
  for (const auto& c : cases) {
    std::vector<std::vector<std::uint32_t>> ids;
    for (const auto& delivery : listeners.deliveries("tick", c.to))
      ids.push_back(delivery.listener_ids);
    EXPECT_EQ(ids, c.ids) << c.name;
  }
}

TEST(EventListeners, ListenersGoWithTheirDocumentAndOnlyTheirOwnerRemovesThem) {
  EventListeners listeners;
  const auto first = listeners.add("tick", {Kind::Any, ""}, 1, "main", 100_document);
  listeners.add("tick", {Kind::Any, ""}, 2, "main", 200_document);
  listeners.add("tick", {Kind::Any, ""}, 3, "side", 300_document);

  // Another document, another event or another id removes nothing.
  EXPECT_FALSE(listeners.remove("tick", first, "main", 200_document));
  EXPECT_FALSE(listeners.remove("tock", first, "main", 100_document));
  EXPECT_TRUE(listeners.remove("tick", first, "main", 100_document));
  EXPECT_FALSE(listeners.remove("tick", first, "main", 100_document));

  listeners.add("tick", {Kind::Any, ""}, 4, "main", 100_document);
  listeners.show_document("main", 200_document);  // the view now shows document 200
  auto deliveries = listeners.deliveries("tick", std::nullopt);
  ASSERT_EQ(deliveries.size(), 2u);
  EXPECT_EQ(deliveries[0].document, 200_document);
  EXPECT_EQ(deliveries[1].webview_label, "side");
}

// A page the engine's back/forward cache shows again kept its window and the listeners it
// registered: the shell hears them again, under the same ids, and they hold the close again.
// While their document is not on show they hear nothing and hold nothing. Only the documents
// left latest keep theirs; a web view that goes takes all of its own.
TEST(EventListeners, ADocumentShownAgainHasItsListenersBack) {
  EventListeners listeners;
  const EventTarget window{Kind::Window, "main"};
  const std::string close(kCloseRequestedEvent);
  const auto first = listeners.add(close, window, 1, "main", 1_document);
  const auto side = listeners.add("tick", {Kind::Any, ""}, 9, "side", 9_document);
  const auto heard = [&] {
    std::vector<std::pair<std::uint64_t, std::vector<std::uint32_t>>> out;
    for (const auto& delivery : listeners.deliveries(close, std::nullopt))
      out.emplace_back(delivery.document.value, delivery.listener_ids);
    return out;
  };
  using Heard = std::vector<std::pair<std::uint64_t, std::vector<std::uint32_t>>>;

  listeners.show_document("main", 2_document);
  EXPECT_EQ(heard(), Heard{});
  EXPECT_FALSE(listeners.holds_close("main"));
  const auto second = listeners.add(close, window, 2, "main", 2_document);
  listeners.show_document("main", 1_document);  // back: document 1 comes from the cache
  EXPECT_EQ(heard(), (Heard{{1, {first}}}));
  EXPECT_TRUE(listeners.holds_close("main"));
  EXPECT_FALSE(listeners.remove(close, second, "main", 2_document)) << "not on show";
  listeners.show_document("main", 2_document);  // forward again
  EXPECT_EQ(heard(), (Heard{{2, {second}}}));

  // Documents 3 to 6 are shown after 1 and 2, each registering a listener: of those left, only
  // the latest kDocumentsKeptAside keep their listeners, so 1 and 2 have none when shown again.
  for (std::uint64_t n = 3; n <= 2 + kDocumentsKeptAside; ++n) {
    listeners.show_document("main", desktop::DocumentId{n});
    listeners.add(close, window, 10, "main", desktop::DocumentId{n});
  }
  listeners.show_document("main", 100_document);
  listeners.show_document("main", 2_document);
  EXPECT_EQ(heard(), Heard{});
  listeners.show_document("main", 1_document);
  EXPECT_EQ(heard(), Heard{});
  listeners.show_document("main", 3_document);
  ASSERT_EQ(heard().size(), 1u);
  EXPECT_EQ(heard()[0].first, 3u);

  // Another web view's listeners stay through it all, and go with that web view alone.
  EXPECT_EQ(listeners.deliveries("tick", std::nullopt).at(0).listener_ids,
            std::vector<std::uint32_t>{side});
  listeners.forget_webview("main");
  listeners.show_document("main", 3_document);
  EXPECT_EQ(heard(), Heard{});
  listeners.forget_webview("side");
  EXPECT_TRUE(listeners.deliveries("tick", std::nullopt).empty());
}

TEST(EventListeners, OnlyAListenerForTheCloseRequestAimedAtTheWindowHoldsItsClose) {
  struct Case {
    std::string event;
    EventTarget target;
    bool holds;
  };
  const std::string close(kCloseRequestedEvent);
  const Case cases[] = {
      {close, {Kind::Window, "main"}, true},   {close, {Kind::WebviewWindow, "main"}, true},
      {close, {Kind::Window, "other"}, false}, {close, {Kind::Webview, "main"}, false},
      {close, {Kind::Any, ""}, false},         {"tick", {Kind::Window, "main"}, false},
  };
  for (const auto& c : cases) {
    EventListeners listeners;
    listeners.add(c.event, c.target, 1, "main", 1_document);
    EXPECT_EQ(listeners.holds_close("main"), c.holds) << c.event << " " << c.target.label;
  }
}

}  // namespace
}  // namespace vantorel
