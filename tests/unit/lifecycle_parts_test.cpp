// The small parts of the life cycle: crash backoff, worker pool, resource tables, reply channels.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

#include "app/lifecycle.hpp"
#include "app/resource_table.hpp"
#include "app/worker_pool.hpp"
#include "window/crash_backoff.hpp"

namespace vantorel {
namespace {

using namespace std::chrono_literals;
using Clock = CrashBackoff::Clock;

TEST(CrashBackoff, DoublesWhileCrashesFollowReloadsQuicklyAndResetsAfterACalmSpell) {
  CrashBackoff backoff;  // 15 s counts as quick; 1 s first delay; 60 s ceiling
  const Clock::time_point t0{};
  struct Step {
    Clock::duration crash_after_reload;
    CrashBackoff::Duration expected;
  };
  // The first crash has no reload before it.
  EXPECT_EQ(backoff.on_crash(t0), 0ms);
  Clock::time_point now = t0;
  const Step steps[] = {{2s, 1000ms},  {2s, 2000ms},  {2s, 4000ms},  {2s, 8000ms}, {2s, 16000ms},
                        {2s, 32000ms}, {2s, 60000ms}, {2s, 60000ms}, {20s, 0ms},   {1s, 1000ms}};
  for (const auto& step : steps) {
    backoff.on_reload(now);
    now += step.crash_after_reload;
    EXPECT_EQ(backoff.on_crash(now), step.expected);
    now += step.expected;
  }
}

TEST(CrashBackoff, MeasuresFromTheReloadNotFromTheCrash) {
  CrashBackoff backoff({.quick_crash = 10s, .first_delay = 1s, .max_delay = 8s});
  const Clock::time_point t0{};
  EXPECT_EQ(backoff.on_crash(t0), 0ms);
  // The reload happens late (the first reload waited); the next crash 9 s after it is quick.
  backoff.on_reload(t0 + 30s);
  EXPECT_EQ(backoff.on_crash(t0 + 39s), 1000ms);
  backoff.on_reload(t0 + 40s);
  EXPECT_EQ(backoff.on_crash(t0 + 50s), 0ms);  // exactly the quick window is not quick
}

TEST(WorkerPool, StartsWithTheFirstJobAndWaitsForJobsWhenDestroyed) {
  std::atomic<int> done{0};
  std::promise<std::thread::id> ran_on;
  {
    WorkerPool pool;
    EXPECT_FALSE(pool.started());
    pool.spawn([&] { ran_on.set_value(std::this_thread::get_id()); });
    EXPECT_TRUE(pool.started());
    for (int i = 0; i < 20; ++i)
      pool.spawn([&] { done.fetch_add(1); });
  }
  EXPECT_EQ(done.load(), 20);
  EXPECT_NE(ran_on.get_future().get(), std::this_thread::get_id());
}

class Counted : public Resource {
 public:
  explicit Counted(std::vector<std::string>& released, std::string name)
      : released_(released), name_(std::move(name)) {}
  ~Counted() override { released_.push_back(name_); }
  std::string name() const override { return name_; }

 private:
  std::vector<std::string>& released_;
  std::string name_;
};

TEST(ResourceTable, KeepsObjectsUntilTakenOrCleared) {
  std::vector<std::string> released;
  ResourceTable table;
  const auto a = table.add(std::make_shared<Counted>(released, "a"));
  const auto b = table.add(std::make_shared<Counted>(released, "b"));
  EXPECT_NE(a, b);
  EXPECT_EQ(table.get(a)->name(), "a");
  EXPECT_EQ(table.take(a)->name(), "a");  // released once the caller lets go
  EXPECT_THAT(released, ::testing::ElementsAre("a"));
  EXPECT_EQ(table.get(a), nullptr);
  EXPECT_EQ(table.take(a), nullptr);
  table.clear();
  EXPECT_THAT(released, ::testing::ElementsAre("a", "b"));
  EXPECT_EQ(table.size(), 0u);
}

TEST(OneShotReply, KeepsTheFirstAnswerAcrossCopies) {
  const OneShotReply<CloseAnswer> reply;
  const auto copy = reply;
  EXPECT_EQ(reply.answer(), std::nullopt);
  EXPECT_TRUE(copy.send(CloseAnswer::Hold));
  EXPECT_FALSE(reply.send(CloseAnswer::Close));
  EXPECT_EQ(reply.answer(), CloseAnswer::Hold);
}

}  // namespace
}  // namespace vantorel
