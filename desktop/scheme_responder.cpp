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
  explicit Pending(FinishRequest finish) : finish_(std::move(finish)) {}
  ~Pending() {
    if (finish_) {
      log::warn("a scheme request was dropped without an answer");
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
};

Responder responder_of(std::shared_ptr<Pending> pending) {
  return [pending = std::move(pending)](SchemeResponse response) {
    if (!pending->answer(std::move(response)))
      log::warn("a scheme request was answered twice; the second answer is dropped");
  };
}

}  // namespace

Responder make_responder(FinishRequest finish) {
  return responder_of(std::make_shared<Pending>(std::move(finish)));
}

SchemeResponse handler_failure_response() {
  return SchemeResponse{500,
                        {{"Content-Type", "text/plain; charset=utf-8"}},
                        "The shell could not answer this request"};
}

void deliver_scheme_request(const SchemeHandler& handler, const std::string& label,
                            SchemeRequest request, FinishRequest finish) {
  auto pending = std::make_shared<Pending>(std::move(finish));
  if (!guarded("a scheme handler",
               [&] { handler(label, std::move(request), responder_of(pending)); })) {
    // Nothing is given when the handler had answered before it threw.
    pending->answer(handler_failure_response());
  }
}

}  // namespace vantorel::desktop
