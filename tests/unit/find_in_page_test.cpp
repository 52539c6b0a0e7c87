#include "desktop/find_in_page.hpp"

#include <gtest/gtest.h>

namespace vantorel::desktop {
namespace {

TEST(FindInPage, CountsFromTheFirstMatchAndGoesRoundBothWays) {
  FindInPage find;
  EXPECT_EQ(find.status(), "");
  find.search("cat");
  EXPECT_EQ(find.status(), "");  // the count is not in yet
  find.counted(3);
  EXPECT_EQ(find.status(), "1 of 3");
  find.next();
  find.next();
  EXPECT_EQ(find.status(), "3 of 3");
  find.next();
  EXPECT_EQ(find.status(), "1 of 3");
  find.previous();
  EXPECT_EQ(find.status(), "3 of 3");
  find.previous();
  EXPECT_EQ(find.status(), "2 of 3");
}

TEST(FindInPage, ANewTextStartsOverAndNoMatchIsSaid) {
  FindInPage find;
  find.search("cat");
  find.counted(3);
  find.next();
  find.search("dog");
  find.counted(0);
  EXPECT_EQ(find.status(), "No matches");
  find.next();
  find.previous();
  EXPECT_EQ(find.current(), 0u);
  EXPECT_EQ(find.status(), "No matches");
  // Clearing the field clears the bar's words.
  find.search("");
  find.counted(0);
  EXPECT_EQ(find.status(), "");
}

TEST(FindInPage, APageCountedAgainKeepsThePlaceWithinTheNewCount) {
  // The page changed under the search (a row deleted): the place stays where it can.
  FindInPage find;
  find.search("row");
  find.counted(5);
  for (int i = 0; i < 4; ++i)
    find.next();
  EXPECT_EQ(find.status(), "5 of 5");
  find.counted(3);
  EXPECT_EQ(find.status(), "3 of 3");
}

TEST(FindInPage, MoreMatchesThanCountedAreShownAsAtLeastTheLimit) {
  FindInPage find;
  find.search("e");
  find.counted(static_cast<std::size_t>(-1));  // the engine's "more than asked for"
  EXPECT_EQ(find.status(), "1 of 1000+");
}

}  // namespace
}  // namespace vantorel::desktop
