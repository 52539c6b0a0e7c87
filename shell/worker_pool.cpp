#include "shell/worker_pool.hpp"

#include <pthread.h>

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "base/log.hpp"

namespace vantorel {
namespace {

// Enough threads to answer scheme requests while slow commands run.
constexpr int kThreads = 4;

// The job's result for the main thread; none when the job threw.
MainJob run_job(const WorkerJob& job) noexcept {
  try {
    return job();
  } catch (const std::exception& e) {
    log::error(std::string("worker job failed: ") + e.what());
  } catch (...) {
    log::error("worker job failed with an unknown exception");
  }
  return nullptr;
}

// The workers carry a name of their own, so a debugger, `top -H` or a test can tell them apart
// from the engine's threads.
void name_this_thread() {
#ifdef __APPLE__
  pthread_setname_np("vantorel-worker");
#else
  pthread_setname_np(pthread_self(), "vantorel-worker");  // at most 15 characters
#endif
}

}  // namespace

// A plain queue and standard threads, so the thread checkers of the toolchain see every
// hand-over between the main thread, which spawns jobs and lets the pool go, and the workers,
// which take jobs and post their results. The mutex is where those threads meet.
struct WorkerPool::Impl {
  explicit Impl(PostToMain post) : post_to_main(std::move(post)) {}

  const PostToMain post_to_main;
  mutable std::mutex mutex;
  std::condition_variable wake;
  std::deque<WorkerJob> jobs;
  std::vector<std::thread> threads;
  bool stopping = false;

  // Posts a finished job's result unless the pool has gone. The lock is held while posting,
  // which only queues the job: the pool's owner lets the pool go before the loop it posts to,
  // so once the destructor has taken the lock no worker can post into a loop that is gone. A
  // result that is not posted is destroyed on return, outside the lock, since what it holds
  // may answer on destruction.
  void hand_back(MainJob result) {
    if (!result)
      return;
    std::lock_guard lock(mutex);
    if (!stopping)
      post_to_main(std::move(result));
  }

  void work() {
    name_this_thread();
    for (;;) {
      WorkerJob job;
      {
        std::unique_lock lock(mutex);
        wake.wait(lock, [this] { return stopping || !jobs.empty(); });
        if (stopping)
          return;
        job = std::move(jobs.front());
        jobs.pop_front();
      }
      hand_back(run_job(job));
    }
  }
};

WorkerPool::WorkerPool(PostToMain post_to_main)
    : impl_(std::make_shared<Impl>(std::move(post_to_main))) {}

WorkerPool::~WorkerPool() {
  // Dropped jobs are destroyed outside the lock: what they hold may reply on destruction.
  std::deque<WorkerJob> dropped;
  std::vector<std::thread> threads;
  {
    std::lock_guard lock(impl_->mutex);
    impl_->stopping = true;
    dropped.swap(impl_->jobs);
    threads.swap(impl_->threads);
  }
  impl_->wake.notify_all();
  // A running job may wait on something outside the process (a launched program, say); exit
  // must not wait with it. Each thread keeps the queue alive until its job returns.
  for (auto& thread : threads)
    thread.detach();
}

void WorkerPool::spawn(WorkerJob job) {
  std::string failure;
  {
    std::lock_guard lock(impl_->mutex);
    if (impl_->stopping)
      return;
    // The threads are made with the first job, so none exists during start-up.
    try {
      while (impl_->threads.size() < kThreads)
        impl_->threads.emplace_back([impl = impl_] { impl->work(); });
    } catch (const std::system_error& e) {
      failure = e.what();
    }
    if (!impl_->threads.empty()) {
      impl_->jobs.push_back(std::move(job));
      impl_->wake.notify_one();
      return;
    }
  }
  // Every job owes someone a reply, so a job the pool cannot take still runs, here, and its
  // result comes back by the same way as any other.
  log::error("unable to start the worker pool: " + failure);
  impl_->hand_back(run_job(job));
}

bool WorkerPool::started() const {
  std::lock_guard lock(impl_->mutex);
  return !impl_->threads.empty();
}

}  // namespace vantorel
