// The worker pool: when its threads start, and what becomes of its jobs when it goes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "shell/worker_pool.hpp"

namespace vantorel {
namespace {

// A pool whose results go nowhere, for tests of where and when its jobs run.
void ignore_result(MainJob /*result*/) {}

TEST(WorkerPool, StartsWithTheFirstJobAndRunsJobsOnItsThreads) {
  WorkerPool pool(ignore_result);
  EXPECT_FALSE(pool.started());
  auto ran = std::make_shared<std::promise<std::thread::id>>();
  pool.spawn([ran] {
    ran->set_value(std::this_thread::get_id());
    return MainJob();
  });
  EXPECT_TRUE(pool.started());
  EXPECT_NE(ran->get_future().get(), std::this_thread::get_id());
  auto counted = std::make_shared<std::atomic<int>>(0);
  auto all_ran = std::make_shared<std::promise<void>>();
  for (int i = 0; i < 20; ++i) {
    pool.spawn([counted, all_ran] {
      if (counted->fetch_add(1) + 1 == 20)
        all_ran->set_value();
      return MainJob();
    });
  }
  all_ran->get_future().wait();
}

// A job's result is handed to the poster once, and only while the pool exists: a job that
// finishes after the pool went has its result dropped on its worker, never posted to a loop that
// may be gone with the pool's owner.
TEST(WorkerPool, PostsEachResultOnceAndNoneOnceThePoolHasGone) {
  struct Posted {
    std::mutex mutex;
    std::vector<MainJob> jobs;
    std::promise<void> first;
  };
  auto posted = std::make_shared<Posted>();
  auto late_started = std::make_shared<std::promise<void>>();
  auto release = std::make_shared<std::promise<void>>();
  auto late_result_gone = std::make_shared<std::promise<void>>();
  struct GoneWitness {
    std::shared_ptr<std::promise<void>> gone;
    ~GoneWitness() {
      if (gone)
        gone->set_value();
    }
  };
  std::vector<std::string> results;
  {
    WorkerPool pool([posted](MainJob job) {
      const std::lock_guard lock(posted->mutex);
      posted->jobs.push_back(std::move(job));
      if (posted->jobs.size() == 1)
        posted->first.set_value();
    });
    pool.spawn([&results] { return MainJob([&results] { results.emplace_back("ran"); }); });
    posted->first.get_future().wait();
    pool.spawn([late_started, released = release->get_future().share(), late_result_gone] {
      late_started->set_value();
      released.wait();
      auto witness = std::make_shared<GoneWitness>();
      witness->gone = late_result_gone;
      return MainJob([witness] {});
    });
    late_started->get_future().wait();
  }
  release->set_value();
  late_result_gone->get_future().wait();
  const std::lock_guard lock(posted->mutex);
  ASSERT_EQ(posted->jobs.size(), 1u);
  posted->jobs.front()();
  EXPECT_EQ(results, std::vector<std::string>{"ran"});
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
    WorkerPool pool(ignore_result);
    // One blocking job per worker, so the next ones stay queued.
    for (int i = 0; i < 4; ++i) {
      pool.spawn([shared, i] {
        if (i == 0)
          shared->started.set_value();
        shared->released.wait();
        if (i == 0)
          shared->finished.set_value();
        return MainJob();
      });
    }
    shared->started.get_future().wait();
    for (int i = 0; i < 3; ++i) {
      auto witness = std::make_shared<DropWitness>();
      witness->shared = shared;
      pool.spawn([witness] {
        witness->ran = true;
        witness->shared->queued_ran.fetch_add(1);
        return MainJob();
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
