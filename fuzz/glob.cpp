// The glob matchers: the label glob of the permission table (glob_match, which also matches the
// URLs of remote grants) and the opener's path glob (path_glob_match). The input's first line is
// the pattern, the rest the text.
//
// Properties: a pattern without wildcards matches only its own text; the two matchers agree
// where no "/" is involved; the literal-dot rule only ever takes matches away; a trailing "*"
// admits any continuation of a matching text; a closed class ends at its "]".
#include <string>

#include "bridge/label_glob.hpp"
#include "commands/opener_scope.hpp"
#include "fuzz_input.hpp"

using namespace vantorel;
using fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::string_view> input = fuzz::fields(fuzz::as_text(data, size), 2);
  const std::string_view pattern = input[0];
  const std::string_view text = input.size() > 1 ? input[1] : std::string_view();

  const bool label = glob_match(pattern, text);
  const bool path = opener::path_glob_match(pattern, text, false);
  const bool path_literal_dot = opener::path_glob_match(pattern, text, true);

  if (pattern.find_first_of("*?[") == std::string_view::npos) {
    require(label == (pattern == text), "a label pattern without wildcards matches itself only");
    require(path == (pattern == text), "a path pattern without wildcards matches itself only");
  }
  if (pattern.find('/') == std::string_view::npos && text.find('/') == std::string_view::npos)
    require(label == path, "the label and path globs agree without a slash");
  require(!path_literal_dot || path, "the literal-dot rule only takes matches away");

  if (label)
    require(glob_match(std::string(pattern) + "*", std::string(text) + "x"),
            "a trailing * admits more text");

  for (std::size_t at = pattern.find('['); at != std::string_view::npos;
       at = pattern.find('[', at + 1)) {
    const ClassMatch m = match_class(pattern, at, text.empty() ? 'a' : text.front());
    if (m.closed)
      require(m.end > at + 1 && m.end <= pattern.size() && pattern[m.end - 1] == ']',
              "a closed class ends just past its ]");
    else
      require(!m.member, "an unclosed class has no members");
  }
  return 0;
}
