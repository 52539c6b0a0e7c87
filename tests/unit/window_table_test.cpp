// The window table every desktop keeps its windows in (desktop/window_table.hpp): ids are never
// reused, a destroyed window is not found, and it is released only when the job its destruction
// posted runs.
#include "desktop/window_table.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace vantorel::desktop {
namespace {

struct FakeWebview {};

// Adds one to the caller's counter on construction and takes one off on destruction. Copying is
// deleted because a copy would take one off without having added it. The counter must outlive the
// window.
struct FakeWindow {
  explicit FakeWindow(int* alive) : alive(alive) { ++*alive; }
  ~FakeWindow() { --*alive; }
  FakeWindow(const FakeWindow&) = delete;
  FakeWindow& operator=(const FakeWindow&) = delete;
  bool destroyed() const { return gone; }
  FakeWebview* webview() { return view.get(); }

  int* alive;
  bool gone = false;
  std::unique_ptr<FakeWebview> view;
};

struct Table {
  std::vector<std::function<void()>> posted;
  int alive = 0;
  // Declared last so that it is destroyed first, while the counter its windows still write to
  // exists.
  WindowTable<FakeWindow> windows{
      [this](std::function<void()> job) { posted.push_back(std::move(job)); }};
  WindowId add() {
    return windows.add([&](WindowId) { return std::make_unique<FakeWindow>(&alive); });
  }
  void run_posted() {
    // The list is moved out before it is run, so a job that posts another cannot disturb the loop;
    // the new one waits for the next call.
    auto jobs = std::move(posted);
    posted.clear();
    for (auto& job : jobs)
      job();
  }
};

TEST(WindowTable, IdsStartAtOneAndAreNeverReused) {
  Table t;
  WindowId seen_by_make;
  EXPECT_EQ(t.windows.add([&](WindowId id) {
    seen_by_make = id;
    return std::make_unique<FakeWindow>(&t.alive);
  }),
            WindowId{1});
  EXPECT_EQ(seen_by_make, WindowId{1});
  EXPECT_EQ(t.add(), WindowId{2});
  // Releasing the highest id is the telling case: numbering by the table's size would hand out 2
  // again.
  t.windows.find(WindowId{2})->gone = true;
  t.windows.release_later(WindowId{2});
  t.run_posted();
  EXPECT_EQ(t.add(), WindowId{3});
}

TEST(WindowTable, FindsLiveWindowsAndTheirWebViewsOnly) {
  Table t;
  const WindowId bare = t.add();
  const WindowId with_view = t.add();
  t.windows.find(with_view)->view = std::make_unique<FakeWebview>();

  EXPECT_NE(t.windows.find(bare), nullptr);
  EXPECT_EQ(t.windows.find(WindowId{99}), nullptr);
  const auto found = t.windows.find_webview(with_view);
  ASSERT_TRUE(found);
  EXPECT_EQ(*found, t.windows.find(with_view)->view.get());
  // A window without a web view and an id that was not handed out give the same error.
  for (const WindowId id : {bare, WindowId{99}}) {
    const auto missing = t.windows.find_webview(id);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().message, "failed to find webview");
  }

  t.windows.find(with_view)->gone = true;
  EXPECT_EQ(t.windows.find(with_view), nullptr);
  EXPECT_FALSE(t.windows.find_webview(with_view));
}

TEST(WindowTable, ADestroyedWindowIsReleasedOnlyWhenItsJobRuns) {
  Table t;
  const WindowId first = t.add();
  const WindowId second = t.add();
  FakeWindow* window = t.windows.find(first);
  window->gone = true;
  t.windows.release_later(first);

  // Still held, as the window's own destruction may still be on the stack; no longer found.
  EXPECT_EQ(t.alive, 2);
  EXPECT_EQ(t.windows.all().size(), 2u);
  // all() still holds windows that find() already hides.
  EXPECT_EQ(t.windows.all().at(first).get(), window);
  EXPECT_EQ(t.windows.find(first), nullptr);

  t.run_posted();
  EXPECT_EQ(t.alive, 1);
  EXPECT_FALSE(t.windows.all().contains(first));
  EXPECT_NE(t.windows.find(second), nullptr);

  t.windows.clear();
  EXPECT_EQ(t.alive, 0);
}

}  // namespace
}  // namespace vantorel::desktop
