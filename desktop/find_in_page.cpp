/*
 * Keeps a 1-based position in step with the engine's count: a search clears both, and moving does
 * nothing until a count above zero arrives.
 */
#include "desktop/find_in_page.hpp"

#include <algorithm>
#include <utility>

namespace vantorel::desktop {

void FindInPage::search(std::string text) {
  text_ = std::move(text);
  matches_.reset();
  current_ = 0;
}

void FindInPage::counted(std::size_t matches) {
  matches_ = std::min(matches, kMostCountedMatches + 1);
  // The first count lifts 0 to 1; a recount keeps the place where it can: at 5 with 3 matches
  // left, current becomes 3.
  current_ = *matches_ == 0 ? 0 : std::clamp<std::size_t>(current_, 1, *matches_);
}

void FindInPage::next() {
  if (matches() == 0)
    return;
  current_ = current_ >= matches() ? 1 : current_ + 1;
}

void FindInPage::previous() {
  if (matches() == 0)
    return;
  current_ = current_ <= 1 ? matches() : current_ - 1;
}

std::string FindInPage::status() const {
  if (text_.empty() || !matches_)
    return {};
  if (*matches_ == 0)
    return "No matches";
  const std::string of = *matches_ > kMostCountedMatches ? std::to_string(kMostCountedMatches) + "+"
                                                         : std::to_string(*matches_);
  return std::to_string(current_) + " of " + of;
}

}  // namespace vantorel::desktop
