// Find in the page: where the user is among the matches of what they typed, and what the find
// bar says about it ("2 of 3", "No matches"). The engine searches and counts; it reports how many
// matches there are but not which one is current, so this keeps that: a new text starts at the
// first match from the top of the page, and next and previous go round.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace vantorel::desktop {

// The most matches an engine is asked to count and mark; a page with more shows "N of 1000+".
inline constexpr std::size_t kMostCountedMatches = 1000;

class FindInPage {
 public:
  // The user changed the text: the search starts again at the top, and the count is not known
  // until the engine reports it.
  void search(std::string text);
  // The engine counted the matches of the current text; more than kMostCountedMatches is
  // reported as kMostCountedMatches + 1.
  void counted(std::size_t matches);
  // The engine moved to the next or the previous match.
  void next();
  void previous();

  const std::string& text() const { return text_; }
  std::size_t matches() const { return matches_.value_or(0); }
  // 1-based; 0 when there is no match.
  std::size_t current() const { return current_; }
  // What the bar shows: nothing for no text or while counting, "No matches", or "2 of 3".
  std::string status() const;

 private:
  std::string text_;
  std::optional<std::size_t> matches_;
  std::size_t current_ = 0;
};

}  // namespace vantorel::desktop
