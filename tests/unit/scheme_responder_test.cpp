// The answer to a scheme request as every desktop gives it (desktop/scheme_responder.hpp): the
// engine's request is finished exactly once, whichever thread answers and however often, a
// request dropped unanswered is still finished (with no answer), and a handler that throws gets
// its request a settled 500 answer.
#include "desktop/scheme_responder.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "tests/unit/log_capture.hpp"

namespace vantorel::desktop {
namespace {

// What the engine was told: each finish, with its answer or none.
struct Engine {
  std::mutex mutex;
  std::vector<std::optional<SchemeResponse>> finished;

  FinishRequest finish() {
    return [this](std::optional<SchemeResponse> answer) {
      std::lock_guard lock(mutex);
      finished.push_back(std::move(answer));
    };
  }
};

// A budget of the lines pages can cause, read on a clock the test moves.
struct Budget {
  std::chrono::steady_clock::time_point now{};
  std::shared_ptr<LineBudget> lines =
      std::make_shared<LineBudget>(kPageLinesPerSecond, [this] { return now; });
};

SchemeResponse answer(int status, std::string body) {
  return SchemeResponse{status, {{"Content-Type", "text/plain"}}, std::move(body)};
}

TEST(SchemeResponder, TheFirstAnswerFromAnyThreadIsTheOnlyOne) {
  Engine engine;
  Budget budget;
  {
    Responder respond = make_responder(engine.finish(), budget.lines);
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    threads.reserve(8);
    for (int i = 0; i < 8; ++i) {
      // Each thread answers through a copy of its own.
      threads.emplace_back([&go, i, copy = respond] {
        while (!go) {
        }
        copy(answer(200 + i, "from thread " + std::to_string(i)));
      });
    }
    go = true;
    for (auto& thread : threads)
      thread.join();
  }
  ASSERT_EQ(engine.finished.size(), 1u) << "a request was finished more than once";
  ASSERT_TRUE(engine.finished[0]);
  const int status = engine.finished[0]->status;
  EXPECT_GE(status, 200);
  EXPECT_LT(status, 208);
  EXPECT_EQ(engine.finished[0]->body, "from thread " + std::to_string(status - 200));
}

TEST(SchemeResponder, ADroppedResponderStillFinishesItsRequest) {
  vantorel::testing::LogCapture log;
  Engine engine;
  Budget budget;
  {
    Responder respond = make_responder(engine.finish(), budget.lines);
    Responder copy = respond;
    std::thread([held = std::move(copy)] {}).join();
    EXPECT_TRUE(engine.finished.empty()) << "finished while a copy was still held";
  }
  ASSERT_EQ(engine.finished.size(), 1u);
  EXPECT_FALSE(engine.finished[0]) << "a dropped request is finished without an answer";
  EXPECT_EQ(log.messages(log::Level::Warn),
            std::vector<std::string>{"a scheme request was dropped without an answer"});

  // An answered one is not finished again when it goes.
  Engine answered;
  make_responder(answered.finish(), budget.lines)(answer(204, ""));
  ASSERT_EQ(answered.finished.size(), 1u);
  ASSERT_TRUE(answered.finished[0]);
  EXPECT_EQ(answered.finished[0]->status, 204);
}

// A page can have requests dropped as fast as it sends them (one with a wrong invoke key is never
// answered). Each is still finished, but their warnings share the budget of every line pages
// cause: what other lines took of this second is gone, and the first warning after it says how
// many lines were held back.
TEST(SchemeResponder, DroppedRequestsWarnWithinTheBudgetTheyShare) {
  Engine engine;
  Budget budget;
  for (int i = 0; i < 3; ++i)
    ASSERT_TRUE(budget.lines->line("another line a page caused"));
  {
    vantorel::testing::LogCapture log;
    for (int i = 0; i < 1000; ++i)
      make_responder(engine.finish(), budget.lines);
    EXPECT_EQ(engine.finished.size(), 1000u);
    EXPECT_EQ(log.messages(log::Level::Warn),
              std::vector<std::string>(kPageLinesPerSecond - 3,
                                       "a scheme request was dropped without an answer"));
  }
  vantorel::testing::LogCapture log;
  budget.now += std::chrono::seconds(1);
  deliver_scheme_request([](const SchemeRequest&, const Responder&) {}, SchemeRequest{},
                         engine.finish(), budget.lines);
  EXPECT_EQ(log.messages(log::Level::Warn),
            std::vector<std::string>{"a scheme request was dropped without an answer (993 more "
                                     "lines were held back before this one.)"});
  EXPECT_EQ(engine.finished.size(), 1001u);
}

TEST(SchemeResponder, AHandlerThatThrowsGetsASettledAnswer) {
  struct Case {
    const char* name;
    SchemeHandler handler;
    std::optional<int> status;  // what the engine hears; none: finished without an answer
  };
  std::vector<Case> cases = {
      {"throws before answering",
       [](const SchemeRequest&, const Responder&) { throw std::runtime_error("broken"); }, 500},
      {"answers, then throws",
       [](const SchemeRequest&, const Responder& respond) {
         respond(answer(201, "made"));
         throw std::runtime_error("broken afterwards");
       },
       201},
      {"answers",
       [](const SchemeRequest&, const Responder& respond) { respond(answer(200, "fine")); }, 200},
      {"keeps no responder", [](const SchemeRequest&, const Responder&) {}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    vantorel::testing::LogCapture log;
    Engine engine;
    Budget budget;
    deliver_scheme_request(c.handler, SchemeRequest{}, engine.finish(), budget.lines);
    ASSERT_EQ(engine.finished.size(), 1u);
    const auto& finished = engine.finished[0];
    ASSERT_EQ(finished.has_value(), c.status.has_value());
    if (finished) {
      EXPECT_EQ(finished->status, *c.status);
    }
  }
  const SchemeResponse failure = handler_failure_response();
  EXPECT_EQ(failure.status, 500);
  EXPECT_EQ(failure.headers, (Headers{{"Content-Type", "text/plain; charset=utf-8"}}));
  EXPECT_EQ(failure.body, "The shell could not answer this request");
}

TEST(SchemeResponder, TheHandlerGetsTheRequest) {
  Engine engine;
  Budget budget;
  std::string seen;
  SchemeRequest request;
  request.method = "POST";
  request.uri = "ipc://localhost/x";
  deliver_scheme_request(
      [&](const SchemeRequest& got, Responder respond) {
        seen = got.method + " " + got.uri;
        // Answered later, from another thread.
        std::thread([respond = std::move(respond)] { respond(answer(200, "later")); }).join();
      },
      std::move(request), engine.finish(), budget.lines);
  EXPECT_EQ(seen, "POST ipc://localhost/x");
  ASSERT_EQ(engine.finished.size(), 1u);
  ASSERT_TRUE(engine.finished[0]);
  EXPECT_EQ(engine.finished[0]->body, "later");
}

}  // namespace
}  // namespace vantorel::desktop
