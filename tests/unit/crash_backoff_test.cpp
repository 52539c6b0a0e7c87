// The crash back-off: how long a web view waits before it is reloaded after its web process ended.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "shell/crash_backoff.hpp"

namespace vantorel {
namespace {

using namespace std::chrono_literals;
using Clock = CrashBackoff::Clock;

TEST(CrashBackoff, DoublesWhileCrashesFollowReloadsQuicklyAndResetsAfterACalmSpell) {
  CrashBackoff backoff;  // 15 s counts as quick; 1 s first delay; 60 s ceiling
  const Clock::time_point t0{};
  struct Step {
    Clock::duration crash_after_reload;
    CrashBackoff::Duration expected;
  };
  // The first crash has no reload before it.
  EXPECT_EQ(backoff.on_crash(t0), 0ms);
  Clock::time_point now = t0;
  const Step steps[] = {{2s, 1000ms},  {2s, 2000ms},  {2s, 4000ms},  {2s, 8000ms}, {2s, 16000ms},
                        {2s, 32000ms}, {2s, 60000ms}, {2s, 60000ms}, {20s, 0ms},   {1s, 1000ms}};
  for (const auto& step : steps) {
    backoff.on_reload(now);
    now += step.crash_after_reload;
    EXPECT_EQ(backoff.on_crash(now), step.expected);
    now += step.expected;
  }
}

TEST(CrashBackoff, MeasuresFromTheReloadNotFromTheCrash) {
  CrashBackoff backoff({.quick_crash = 10s, .first_delay = 1s, .max_delay = 8s});
  const Clock::time_point t0{};
  EXPECT_EQ(backoff.on_crash(t0), 0ms);
  // The reload happens late (the first reload waited); the next crash 9 s after it is quick.
  backoff.on_reload(t0 + 30s);
  EXPECT_EQ(backoff.on_crash(t0 + 39s), 1000ms);
  backoff.on_reload(t0 + 40s);
  EXPECT_EQ(backoff.on_crash(t0 + 50s), 0ms);  // exactly the quick window is not quick
}

}  // namespace
}  // namespace vantorel
