// The shell's worker pool for scheme answers and asynchronous commands. The threads are created
// the first time a job is spawned, never at start-up.
#pragma once

#include <functional>
#include <memory>

namespace vantorel {

class WorkerPool {
 public:
  WorkerPool();
  ~WorkerPool();  // waits for the jobs already spawned
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // Runs the job on a worker thread. Callable from any thread.
  void spawn(std::function<void()> job);

  // Whether the pool's threads exist yet.
  bool started() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace vantorel
