// The bridge under load: ten thousand requests over the ipc scheme at once, a third answered on
// the spot, a third failing their arguments and a third answered from the worker pool's
// threads. Every request is answered exactly once, with its own value. Run under
// ThreadSanitizer too (the tsan preset), where the replies from the pool race the loop.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "tests/unit/commands_fixture.hpp"

namespace vantorel::testing {
namespace {

constexpr int kRequests = 10000;

// Request i: what it asks, and the body it must be answered with.
struct Planned {
  std::string group;
  std::string command;
  std::string body;
  bool ok = false;
  std::string answer;  // the answer's body, or the start of it for argument failures
};

Planned plan(int i) {
  const std::string n = std::to_string(i);
  switch (i % 3) {
    case 0:
      return {"path", "join", R"({"paths":["load",")" + n + R"("]})", true, "\"load/" + n + "\""};
    case 1:
      return {"opener", "open_url", R"({"url":"ftp://load.example/)" + n + R"("})", false,
              "\"Not allowed to open url ftp://load.example/" + n + "\""};
    default:
      return {"path", "join", R"({"paths":)" + n + "}", false,
              "\"invalid args `paths` for command `join`: "};
  }
}

struct Tally {
  std::mutex mutex;
  std::condition_variable all_in;
  std::vector<int> answers = std::vector<int>(kRequests, 0);
  std::vector<std::string> wrong;
  int total = 0;
};

TEST(Load, TenThousandRequestsAtOnceAreEachAnsweredOnceWithTheirOwnValue) {
  Commands c;
  auto tally = std::make_shared<Tally>();
  c.run([&] {
    for (int i = 0; i < kRequests; ++i) {
      const Planned p = plan(i);
      c.webview().scheme_handlers[1].handler(
          c.request(p.group, p.command, p.body),
          [tally, i, p](desktop::SchemeResponse response) {
            bool ok = false;
            for (const auto& [name, value] : response.headers) {
              if (name == vocabulary::kResponseStatusHeader)
                ok = value == "ok";
            }
            const bool right =
                ok == p.ok && (p.answer.back() == '"' ? response.body == p.answer
                                                      : response.body.rfind(p.answer, 0) == 0);
            std::lock_guard lock(tally->mutex);
            ++tally->answers[static_cast<std::size_t>(i)];
            if (!right && tally->wrong.size() < 5)
              tally->wrong.push_back(std::to_string(i) + ": " + response.body);
            if (++tally->total >= kRequests)
              tally->all_in.notify_all();
          });
    }
    // The worker pool answers from its own threads; the loop only waits for it here.
    std::unique_lock lock(tally->mutex);
    EXPECT_TRUE(tally->all_in.wait_for(lock, std::chrono::minutes(5),
                                       [&] { return tally->total >= kRequests; }))
        << tally->total << " of " << kRequests << " answered";
  });
  std::lock_guard lock(tally->mutex);
  EXPECT_EQ(tally->total, kRequests);
  for (int i = 0; i < kRequests; ++i)
    ASSERT_EQ(tally->answers[static_cast<std::size_t>(i)], 1) << "request " << i;
  EXPECT_TRUE(tally->wrong.empty()) << tally->wrong.front();
}

}  // namespace
}  // namespace vantorel::testing
