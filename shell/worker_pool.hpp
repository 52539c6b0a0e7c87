// The shell's worker pool: the one place where the shell's work leaves the main thread and the
// one place where its results come back. The threads are created the first time a job is
// spawned, never at start-up.
//
// A job runs on a worker and returns the job that carries its result to the main thread (or
// none); the pool posts that one to the main thread itself, so a job never posts on its own and
// nothing the core keeps is touched from a worker.
//
// The pool never holds up the end of the application: when it goes, jobs that have not started
// are dropped and running ones are left to finish on their own threads, which end with them; what
// a job finishing after that returns is dropped on its worker, never posted. A job must therefore
// own everything it uses (capture by value or by shared ownership), never refer to its spawner.
#pragma once

#include <functional>
#include <memory>

namespace vantorel {

// What a worker job hands back: a job for the main thread, or none.
using MainJob = std::function<void()>;
// A job for a worker thread.
using WorkerJob = std::function<MainJob()>;
// Queues a job on the main thread's loop; called on a worker thread.
using PostToMain = std::function<void(MainJob)>;

class WorkerPool {
 public:
  explicit WorkerPool(PostToMain post_to_main);
  ~WorkerPool();  // returns at once; see above
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // Runs the job on a worker thread and posts what it returns to the main thread. Called on the
  // main thread.
  void spawn(WorkerJob job);

  // Whether the pool's threads exist yet.
  bool started() const;

 private:
  struct Impl;
  std::shared_ptr<Impl> impl_;  // shared with the threads, which may outlive the pool
};

}  // namespace vantorel
