// The shell's worker pool for scheme answers and asynchronous commands. The threads are created
// the first time a job is spawned, never at start-up.
//
// The pool never holds up the end of the application: when it goes, jobs that have not started
// are dropped and running ones are left to finish on their own threads, which end with them. A
// job must therefore own everything it uses (capture by value or by shared ownership), never
// refer to its spawner.
#pragma once

#include <functional>
#include <memory>

namespace vantorel {

class WorkerPool {
 public:
  WorkerPool();
  ~WorkerPool();  // returns at once; see above
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // Runs the job on a worker thread. Callable from any thread.
  void spawn(std::function<void()> job);

  // Whether the pool's threads exist yet.
  bool started() const;

 private:
  struct Impl;
  std::shared_ptr<Impl> impl_;  // shared with the threads, which may outlive the pool
};

}  // namespace vantorel
