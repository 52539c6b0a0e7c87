// Errors as values: every fallible operation returns a Result<T> that holds either its value or
// an Error with a human-readable text. A bare fail("...") converts to any Result<T>. Code whose
// failures carry more than a text names their type as the second parameter: Result<T, E>.
#pragma once

#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace vantorel {

struct Error {
  std::string message;
};

inline Error fail(std::string message) {
  return Error{std::move(message)};
}

template <class T, class E = Error>
class [[nodiscard]] Result {
  static_assert(!std::is_same_v<T, E>, "the value and the error must differ in type");

 public:
  Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
  Result(E error) : state_(std::in_place_index<1>, std::move(error)) {}

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& value() & { return std::get<0>(state_); }
  const T& value() const& { return std::get<0>(state_); }
  T&& value() && { return std::get<0>(std::move(state_)); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

  const E& error() const { return std::get<1>(state_); }

  // The value, or the fallback when this holds an error.
  template <class U>
  T value_or(U&& fallback) const& {
    return ok() ? value() : static_cast<T>(std::forward<U>(fallback));
  }

  // The function applied to the value; an error passes through unchanged.
  template <class F>
  auto map(F&& f) const& -> Result<std::invoke_result_t<F, const T&>, E> {
    if (!ok())
      return error();
    return std::forward<F>(f)(value());
  }

 private:
  std::variant<T, E> state_;
};

template <class E>
class [[nodiscard]] Result<void, E> {
 public:
  Result() = default;
  Result(E error) : error_(std::move(error)) {}

  bool ok() const { return !error_.has_value(); }
  explicit operator bool() const { return ok(); }
  const E& error() const { return *error_; }

 private:
  std::optional<E> error_;
};

}  // namespace vantorel

// Propagates an error: evaluates the expression (a Result) and returns its error from the
// enclosing function, which must return a Result with the same type of error; otherwise yields
// the value (nothing for Result<void, E>). A GCC/Clang statement expression, as the toolchains we
// build with offer.
#define VANTOREL_TRY(expression)                                     \
  ({                                                                 \
    auto vantorel_try_result_ = (expression);                        \
    if (!vantorel_try_result_)                                       \
      return vantorel_try_result_.error();                           \
    ::vantorel::detail::take_value(std::move(vantorel_try_result_)); \
  })

namespace vantorel::detail {

template <class T, class E>
T take_value(Result<T, E>&& result) {
  return std::move(result).value();
}
template <class E>
void take_value(Result<void, E>&&) {}

}  // namespace vantorel::detail
