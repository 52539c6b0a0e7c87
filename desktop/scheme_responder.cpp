#include "desktop/scheme_responder.hpp"

#include <memory>
#include <mutex>
#include <utility>

#include "base/guarded.hpp"
#include "base/log.hpp"

namespace vantorel::desktop {
namespace {

// A request that has not been answered yet: it holds the desktop's way to finish it until the
// first answer takes it, and finishes it without an answer when it goes unanswered.
class Pending {
 public:
  Pending(FinishRequest finish, std::shared_ptr<LineBudget> lines)
      : finish_(std::move(finish)), lines_(request_line_budget(std::move(lines))) {}
  ~Pending() {
    if (finish_) {
      if (auto line = lines_->line("a scheme request was dropped without an answer"))
        log::warn(*line);
      guarded("ending an unanswered scheme request", [&] { finish_(std::nullopt); });
    }
  }
  Pending(const Pending&) = delete;
  Pending& operator=(const Pending&) = delete;

  // False when the request had its answer already.
  bool answer(SchemeResponse response) {
    FinishRequest finish;
    {
      std::lock_guard lock(mutex_);
      finish.swap(finish_);
    }
    if (!finish)
      return false;
    finish(std::move(response));
    return true;
  }

 private:
  std::mutex mutex_;
  FinishRequest finish_;
  std::shared_ptr<LineBudget> lines_;
};

Responder responder_of(std::shared_ptr<Pending> pending) {
  return [pending = std::move(pending)](SchemeResponse response) {
    if (!pending->answer(std::move(response)))
      log::warn("a scheme request was answered twice; the second answer is dropped");
  };
}

}  // namespace

std::shared_ptr<LineBudget> request_line_budget(std::shared_ptr<LineBudget> lines) {
  if (lines)
    return lines;
  // Held to the same rate, so that no endpoint is a way round it.
  static const auto shared = std::make_shared<LineBudget>(kPageLinesPerSecond);
  return shared;
}

Responder make_responder(FinishRequest finish, std::shared_ptr<LineBudget> lines) {
  return responder_of(std::make_shared<Pending>(std::move(finish), std::move(lines)));
}

SchemeResponse handler_failure_response() {
  return SchemeResponse{500,
                        {{"Content-Type", "text/plain; charset=utf-8"}},
                        "The shell could not answer this request"};
}

void deliver_scheme_request(const SchemeHandler& handler, SchemeRequest request,
                            FinishRequest finish, std::shared_ptr<LineBudget> lines) {
  auto pending = std::make_shared<Pending>(std::move(finish), std::move(lines));
  if (!guarded("a scheme handler", [&] { handler(std::move(request), responder_of(pending)); })) {
    // Nothing is given when the handler had answered before it threw.
    pending->answer(handler_failure_response());
  }
}

}  // namespace vantorel::desktop
