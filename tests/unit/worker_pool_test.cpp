// The worker pool: when its threads start, and what becomes of its jobs when it goes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

#include "shell/worker_pool.hpp"

namespace vantorel {
namespace {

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

}  // namespace
}  // namespace vantorel
