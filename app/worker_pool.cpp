#include "app/worker_pool.hpp"

#include <glib.h>

#include <exception>
#include <memory>
#include <mutex>
#include <string>

#include "base/log.hpp"

namespace vantorel {
namespace {

// Enough threads to answer scheme requests while slow commands run; they are idle most of the
// time and GLib lets idle threads go.
constexpr int kMaxThreads = 4;

void run_job(gpointer data, gpointer /*pool_data*/) noexcept {
  std::unique_ptr<std::function<void()>> job(static_cast<std::function<void()>*>(data));
  try {
    (*job)();
  } catch (const std::exception& e) {
    log::error(std::string("worker job failed: ") + e.what());
  } catch (...) {
    log::error("worker job failed with an unknown exception");
  }
}

}  // namespace

struct WorkerPool::Impl {
  mutable std::mutex mutex;
  GThreadPool* pool = nullptr;
};

WorkerPool::WorkerPool() : impl_(new Impl) {}

WorkerPool::~WorkerPool() {
  if (impl_->pool != nullptr) {
    // Waits for every job already pushed, so no job outlives what it captured from its owner.
    g_thread_pool_free(impl_->pool, FALSE, TRUE);
  }
  delete impl_;
}

void WorkerPool::spawn(std::function<void()> job) {
  auto* boxed = new std::function<void()>(std::move(job));
  GThreadPool* pool = nullptr;
  std::string failure;
  {
    std::lock_guard lock(impl_->mutex);
    if (impl_->pool == nullptr) {
      // Threads are made as jobs arrive; created here, on the first job, none exists during
      // start-up.
      GError* error = nullptr;
      impl_->pool = g_thread_pool_new(run_job, nullptr, kMaxThreads, FALSE, &error);
      if (impl_->pool == nullptr) {
        failure = error != nullptr ? error->message : "unknown error";
        g_clear_error(&error);
      }
    }
    pool = impl_->pool;
  }
  if (pool != nullptr) {
    GError* error = nullptr;
    if (g_thread_pool_push(pool, boxed, &error))
      return;
    failure = error != nullptr ? error->message : "unknown error";
    g_clear_error(&error);
  }
  // Every job owes someone a reply, so a job the pool cannot take still runs, here.
  log::error("unable to hand a job to the worker pool: " + failure);
  run_job(boxed, nullptr);
}

bool WorkerPool::started() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->pool != nullptr;
}

}  // namespace vantorel
