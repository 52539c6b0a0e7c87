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

// A failure in a shape of its own: where in the text, and what is wrong there.
struct Fault {
  std::size_t at;
  std::string what;
};

Result<int, Fault> digit_at(const std::string& text, std::size_t at) {
  if (text[at] < '0' || text[at] > '9')
    return Fault{at, "not a digit"};
  return text[at] - '0';
}

Result<void, Fault> even_at(const std::string& text, std::size_t at) {
  if (VANTOREL_TRY(digit_at(text, at)) % 2 != 0)
    return Fault{at, "odd"};
  return {};
}

Result<int, Fault> sum_if_all_even(const std::string& text) {
  int sum = 0;
  for (std::size_t at = 0; at < text.size(); ++at) {
    VANTOREL_TRY(even_at(text, at));
    sum += VANTOREL_TRY(digit_at(text, at));
  }
  return sum;
}

// A fault goes up through values and voids alike, as it was raised.
TEST(Result, TryPropagatesAnErrorOfItsOwnType) {
  struct Case {
    std::string text;
    bool ok;
    int sum;
    std::size_t at;
    std::string what;
  };
  const Case cases[] = {
      {"2468", true, 20, 0, ""},
      {"24x6", false, 0, 2, "not a digit"},
      {"2236", false, 0, 2, "odd"},
  };
  for (const auto& c : cases) {
    const auto result = sum_if_all_even(c.text);
    ASSERT_EQ(result.ok(), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(*result, c.sum) << c.text;
    } else {
      EXPECT_EQ(result.error().at, c.at) << c.text;
      EXPECT_EQ(result.error().what, c.what) << c.text;
    }
  }
  const Result<std::string, Fault> mapped =
      digit_at("7x", 1).map([](int n) { return std::to_string(n); });
  ASSERT_FALSE(mapped.ok());
  EXPECT_EQ(mapped.error().at, 1u);
  EXPECT_EQ(digit_at("7x", 0).map([](int n) { return n * 2; }).value_or(-1), 14);
}

}  // namespace
}  // namespace vantorel
