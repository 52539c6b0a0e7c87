// The small parts of the life cycle: crash backoff, worker pool, resource tables, reply channels.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

#include "shell/crash_backoff.hpp"
#include "shell/lifecycle.hpp"
#include "shell/resource_table.hpp"
#include "shell/worker_pool.hpp"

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

TEST(WorkerPool, StartsWithTheFirstJobAndRunsJobsOnItsThreads) {
  WorkerPool pool;
  EXPECT_FALSE(pool.started());
  auto ran = std::make_shared<std::promise<std::thread::id>>();
  pool.spawn([ran] { ran->set_value(std::this_thread::get_id()); });
  EXPECT_TRUE(pool.started());
  EXPECT_NE(ran->get_future().get(), std::this_thread::get_id());
  auto counted = std::make_shared<std::atomic<int>>(0);
  auto all_ran = std::make_shared<std::promise<void>>();
  for (int i = 0; i < 20; ++i) {
    pool.spawn([counted, all_ran] {
      if (counted->fetch_add(1) + 1 == 20)
        all_ran->set_value();
    });
  }
  all_ran->get_future().wait();
}

// A job that waits on something outside (a launched program) must not hold up the end of the
// application: the pool goes at once, abandons what has not started, and the running job
// finishes later on its own thread.
TEST(WorkerPool, GoesWithoutWaitingForRunningJobsAndDropsQueuedOnes) {
  struct Shared {
    std::promise<void> started, release, finished;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<int> queued_ran{0};
    std::atomic<int> queued_dropped{0};
  };
  auto shared = std::make_shared<Shared>();
  struct DropWitness {
    std::shared_ptr<Shared> shared;
    bool ran = false;
    ~DropWitness() {
      if (shared && !ran)
        shared->queued_dropped.fetch_add(1);
    }
  };
  {
    WorkerPool pool;
    // One blocking job per worker, so the next ones stay queued.
    for (int i = 0; i < 4; ++i) {
      pool.spawn([shared, i] {
        if (i == 0)
          shared->started.set_value();
        shared->released.wait();
        if (i == 0)
          shared->finished.set_value();
      });
    }
    shared->started.get_future().wait();
    for (int i = 0; i < 3; ++i) {
      auto witness = std::make_shared<DropWitness>();
      witness->shared = shared;
      pool.spawn([witness] {
        witness->ran = true;
        witness->shared->queued_ran.fetch_add(1);
      });
    }
  }  // the running jobs still wait here: had the pool waited for them, this would never end
  EXPECT_EQ(shared->queued_dropped.load(), 3);
  shared->release.set_value();
  shared->finished.get_future().wait();
  EXPECT_EQ(shared->queued_ran.load(), 0);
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
