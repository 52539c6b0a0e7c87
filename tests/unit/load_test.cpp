// The bridge under load: ten thousand requests over the ipc scheme at once, a third answered on
// the spot, a third failing their arguments and a third answered from the worker pool's
// threads. Every request is answered exactly once, with its own value. Run under
// ThreadSanitizer too (the tsan preset), where the replies from the pool race the loop.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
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

// Filled on the main thread, where every answer arrives.
struct Tally {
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
          c.request(p.group, p.command, p.body), [tally, i, p](desktop::SchemeResponse response) {
            bool ok = false;
            for (const auto& [name, value] : response.headers) {
              if (name == vocabulary::kResponseStatusHeader)
                ok = value == "ok";
            }
            const bool right =
                ok == p.ok && (p.answer.back() == '"' ? response.body == p.answer
                                                      : response.body.rfind(p.answer, 0) == 0);
            ++tally->answers[static_cast<std::size_t>(i)];
            if (!right && tally->wrong.size() < 5)
              tally->wrong.push_back(std::to_string(i) + ": " + response.body);
            ++tally->total;
          });
    }
    // The worker pool makes the answers on its own threads and posts each back to the main
    // thread, where the loop hands it to the responder: the loop runs those jobs until all are in.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(5);
    const auto all_in = [&] { return tally->total >= kRequests; };
    while (!all_in() && std::chrono::steady_clock::now() < deadline) {
      c.shell.desktop.run_posted();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(all_in()) << tally->total << " of " << kRequests << " answered";
  });
  EXPECT_EQ(tally->total, kRequests);
  for (int i = 0; i < kRequests; ++i)
    ASSERT_EQ(tally->answers[static_cast<std::size_t>(i)], 1) << "request " << i;
  EXPECT_TRUE(tally->wrong.empty()) << tally->wrong.front();
}

}  // namespace
}  // namespace vantorel::testing
