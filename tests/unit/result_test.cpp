// Errors as values: propagation, mapping and fallbacks of Result.
#include <gtest/gtest.h>

#include <string>

#include "base/result.hpp"

namespace vantorel {
namespace {

Result<int> parse_digit(char c) {
  if (c < '0' || c > '9')
    return fail(std::string("not a digit: ") + c);
  return c - '0';
}

Result<void> check_even(int n) {
  if (n % 2 != 0)
    return fail("odd: " + std::to_string(n));
  return {};
}

// Stops at the first error and hands it up unchanged; otherwise goes on with the values.
Result<int> sum_of_even_digits(const std::string& text, int& steps) {
  int sum = 0;
  for (const char c : text) {
    const int digit = VANTOREL_TRY(parse_digit(c));
    VANTOREL_TRY(check_even(digit));
    ++steps;
    sum += digit;
  }
  return sum;
}

TEST(Result, TryPropagatesTheFirstErrorAndYieldsValuesOtherwise) {
  struct Case {
    std::string text;
    bool ok;
    std::string outcome;  // the sum, or the error's text
    int steps;
  };
  const Case cases[] = {
      {"2468", true, "20", 4},
      {"", true, "0", 0},
      {"24x6", false, "not a digit: x", 2},
      {"223", false, "odd: 3", 2},
  };
  for (const auto& c : cases) {
    int steps = 0;
    const auto result = sum_of_even_digits(c.text, steps);
    ASSERT_EQ(result.ok(), c.ok) << c.text;
    EXPECT_EQ(c.ok ? std::to_string(*result) : result.error().message, c.outcome) << c.text;
    EXPECT_EQ(steps, c.steps) << c.text;
  }
}

TEST(Result, MapAndValueOr) {
  const auto doubled = parse_digit('4').map([](int n) { return std::to_string(n * 2); });
  ASSERT_TRUE(doubled.ok());
  EXPECT_EQ(*doubled, "8");
  const auto failed = parse_digit('?').map([](int n) { return n * 2; });
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error().message, "not a digit: ?");
  EXPECT_EQ(parse_digit('7').value_or(-1), 7);
  EXPECT_EQ(parse_digit('z').value_or(-1), -1);
}

}  // namespace
}  // namespace vantorel
