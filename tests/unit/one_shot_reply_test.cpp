// The reply that keeps the first answer it is given, across its copies.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "shell/lifecycle.hpp"

namespace vantorel {
namespace {

TEST(OneShotReply, KeepsTheFirstAnswerAcrossCopies) {
  const OneShotReply<CloseAnswer> reply;
  const auto copy = reply;
  EXPECT_EQ(reply.answer(), std::nullopt);
  EXPECT_TRUE(copy.send(CloseAnswer::Hold));
  EXPECT_FALSE(reply.send(CloseAnswer::Close));
  EXPECT_EQ(reply.answer(), CloseAnswer::Hold);
}

}  // namespace
}  // namespace vantorel
