// The lifetime contract every desktop keeps through desktop/lifetime_contract.hpp: posted jobs run
// until the core is let go of and never after, the first quit code stands, and a quit asked for
// before the loop keeps the loop from running.
#include "desktop/lifetime_contract.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "base/exit_status.hpp"

namespace vantorel::desktop {
namespace {

TEST(LifetimeContract, JobsRunUntilTheCoreIsLetGoOfAndNeverAfter) {
  LifetimeContract contract;
  std::vector<int> ran;
  // Gated before the loop, run once it runs; gated earlier but run after let_go, dropped.
  auto before_loop = contract.gated([&] { ran.push_back(1); });
  auto queued_at_let_go = contract.gated([&] { ran.push_back(2); });
  LoopHandlers handlers;
  handlers.on_ready = [] {};
  ASSERT_TRUE(contract.begin(std::move(handlers)));
  EXPECT_TRUE(contract.accepting());
  before_loop();
  contract.end();
  contract.let_go();
  queued_at_let_go();
  contract.gated([&] { ran.push_back(3); })();
  EXPECT_EQ(ran, std::vector<int>{1});
  EXPECT_FALSE(contract.accepting());
  EXPECT_FALSE(contract.handlers().on_ready) << "the handlers outlived the loop";
}

TEST(LifetimeContract, AJobThatOutlivesTheDesktopFindsTheGateClosed) {
  bool ran = false;
  std::function<void()> job;
  {
    LifetimeContract contract;
    job = contract.gated([&] { ran = true; });
  }
  job();
  EXPECT_FALSE(ran);
}

TEST(LifetimeContract, JobsMayBeGatedOnAnyThread) {
  LifetimeContract contract;
  std::function<void()> job;
  std::thread([&] { job = contract.gated([] {}); }).join();
  EXPECT_TRUE(contract.on_main_thread());
  bool off_main = true;
  std::thread([&] { off_main = contract.on_main_thread(); }).join();
  EXPECT_FALSE(off_main);
  ASSERT_TRUE(job);
}

TEST(LifetimeContract, TheFirstQuitCodeStands) {
  LifetimeContract contract;
  EXPECT_EQ(contract.exit_code(), kExitNormal);
  EXPECT_FALSE(contract.quit_code());
  ASSERT_TRUE(contract.begin({}));
  EXPECT_TRUE(contract.quit(kExitFailure)) << "a running loop is to be stopped";
  EXPECT_TRUE(contract.quit(kExitNormal));
  contract.end();
  EXPECT_FALSE(contract.quit(3)) << "a loop that has ended has nothing to stop";
  EXPECT_EQ(contract.quit_code(), kExitFailure);
  EXPECT_EQ(contract.exit_code(), kExitFailure);
}

TEST(LifetimeContract, AQuitBeforeTheLoopKeepsItFromRunning) {
  LifetimeContract contract;
  EXPECT_FALSE(contract.quit(7)) << "no loop runs yet";
  EXPECT_FALSE(contract.begin({}));
  EXPECT_FALSE(contract.running());
  EXPECT_EQ(contract.exit_code(), 7);
}

}  // namespace
}  // namespace vantorel::desktop
