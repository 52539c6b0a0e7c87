#include "desktop/lifetime_contract.hpp"

#include <utility>

#include "base/exit_status.hpp"

namespace vantorel::desktop {

LifetimeContract::LifetimeContract(LoopHandlers outside_the_loop)
    : main_thread_(std::this_thread::get_id()),
      accepting_(std::make_shared<bool>(true)),
      outside_the_loop_(std::move(outside_the_loop)),
      handlers_(outside_the_loop_) {}

LifetimeContract::~LifetimeContract() {
  *accepting_ = false;
}

bool LifetimeContract::on_main_thread() const {
  return std::this_thread::get_id() == main_thread_;
}

// The flag is shared with every gated job, so a job that outlives the desktop in the toolkit's
// queue still finds it closed.
std::function<void()> LifetimeContract::gated(std::function<void()> job) const {
  return [accepting = accepting_, job = std::move(job)] {
    if (*accepting)
      job();
  };
}

bool LifetimeContract::begin(LoopHandlers handlers) {
  handlers_ = std::move(handlers);
  if (quit_code_)
    return false;
  running_ = true;
  return true;
}

bool LifetimeContract::quit(int code) {
  if (!quit_code_)
    quit_code_ = code;
  return running_;
}

int LifetimeContract::exit_code() const {
  return quit_code_.value_or(kExitNormal);
}

void LifetimeContract::let_go() {
  *accepting_ = false;
  handlers_ = outside_the_loop_;
}

}  // namespace vantorel::desktop
