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

void run_job(const std::function<void()>& job) noexcept {
  try {
    job();
  } catch (const std::exception& e) {
    log::error(std::string("worker job failed: ") + e.what());
  } catch (...) {
    log::error("worker job failed with an unknown exception");
  }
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
// hand-over between the threads that spawn jobs and the workers.
struct WorkerPool::Impl {
  mutable std::mutex mutex;
  std::condition_variable wake;
  std::deque<std::function<void()>> jobs;
  std::vector<std::thread> threads;
  bool stopping = false;

  void work() {
    name_this_thread();
    for (;;) {
      std::function<void()> job;
      {
        std::unique_lock lock(mutex);
        wake.wait(lock, [this] { return stopping || !jobs.empty(); });
        if (stopping)
          return;
        job = std::move(jobs.front());
        jobs.pop_front();
      }
      run_job(job);
    }
  }
};

WorkerPool::WorkerPool() : impl_(std::make_shared<Impl>()) {}

WorkerPool::~WorkerPool() {
  // Dropped jobs are destroyed outside the lock: what they hold may reply on destruction.
  std::deque<std::function<void()>> dropped;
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

void WorkerPool::spawn(std::function<void()> job) {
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
  // Every job owes someone a reply, so a job the pool cannot take still runs, here.
  log::error("unable to start the worker pool: " + failure);
  run_job(job);
}

bool WorkerPool::started() const {
  std::lock_guard lock(impl_->mutex);
  return !impl_->threads.empty();
}

}  // namespace vantorel
