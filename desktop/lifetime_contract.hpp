// The lifetime contract of a desktop (see Desktop in desktop.hpp), kept once for every desktop:
// the core's loop handlers, the gate every job posted to the main thread passes, the code the loop
// ends with, and which thread is the main one. A desktop's toolkit only queues the jobs and runs
// the loop.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include "desktop/desktop.hpp"

namespace vantorel::desktop {

class LifetimeContract {
 public:
  // Made on the main thread: the thread that runs the loop. `outside_the_loop` are the handlers
  // before the loop runs and after it ended (a desktop's defaults, which call nothing of the
  // core); none by default.
  explicit LifetimeContract(LoopHandlers outside_the_loop = {});
  // Closes the gate: jobs the toolkit still holds never run.
  ~LifetimeContract();
  LifetimeContract(const LifetimeContract&) = delete;
  LifetimeContract& operator=(const LifetimeContract&) = delete;

  bool on_main_thread() const;

  // The job as the toolkit queues it: it runs only while the desktop takes jobs, which it does
  // from the start (jobs posted before the loop runs run once it runs) until let_go(). Callable
  // from any thread; the job it returns is run on the main thread.
  std::function<void()> gated(std::function<void()> job) const;

  // The loop is about to run with the core's handlers. False when it is not to run because quit
  // was asked for before: the desktop then lets go at once and returns exit_code().
  bool begin(LoopHandlers handlers);
  // The loop has returned.
  void end() { running_ = false; }
  bool running() const { return running_; }
  // The core's handlers while the loop runs; those for outside the loop before and after.
  const LoopHandlers& handlers() const { return handlers_; }

  // Records the code the loop is to end with; the first code asked for stands. True when the loop
  // runs, so the toolkit is to stop it now.
  bool quit(int code);
  // The first code given to quit(); none while quit has not been asked for.
  std::optional<int> quit_code() const { return quit_code_; }
  // The first code given to quit(), else kExitNormal.
  int exit_code() const;

  // Keeps the contract when the loop ends: the gate closes and the handlers are let go of, so no
  // handler or posted job of the core is called after this. The hooks and scheme handlers of the
  // web views are the desktop's to let go of at the same time.
  void let_go();
  bool accepting() const { return *accepting_; }

 private:
  std::thread::id main_thread_;
  std::shared_ptr<bool> accepting_;  // read and written on the main thread only
  LoopHandlers outside_the_loop_;
  LoopHandlers handlers_;
  bool running_ = false;
  std::optional<int> quit_code_;
};

}  // namespace vantorel::desktop
