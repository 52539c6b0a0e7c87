// Classing a page's origin (class_origin) and the origin a window's responses allow
// (window_origin). The input's lines are the page URL, the base URL and then custom schemes, one
// a line.
//
// Properties: a remote page keeps its URL as given; rules only ever add local pages; a page is
// local to a base URL of its own text, and to a custom scheme of its own scheme in any letter
// case; a window origin is "null" or an origin whose own window origin it is.
#include <algorithm>
#include <cctype>
#include <string>

#include "base/absolute_uri.hpp"
#include "bridge/permission_table.hpp"
#include "content/app_scheme.hpp"
#include "fuzz_input.hpp"

namespace {

using namespace vantorel;
using fuzz::require;

bool is_local(const OriginClass& origin) {
  return std::holds_alternative<Local>(origin);
}

std::string upper(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::string_view> lines = fuzz::fields(fuzz::as_text(data, size), 64);
  const std::string page(lines[0]);
  OriginRules rules;
  if (lines.size() > 1)
    rules.base_url = std::string(lines[1]);
  for (std::size_t i = 2; i < lines.size(); ++i)
    rules.custom_schemes.emplace_back(lines[i]);

  const OriginClass origin = class_origin(page, rules);
  if (const auto* remote = std::get_if<Remote>(&origin))
    require(remote->url == page, "a remote page keeps its URL as given");
  require(!is_local(class_origin(page, {})) || is_local(origin),
          "a page local without rules is local with any");

  const Result<AbsoluteUri> parsed = parse_absolute_uri(page);
  if (!parsed) {
    require(!is_local(origin), "a page URL that does not parse is remote");
    require(window_origin(page) == "null", "a URL that does not parse has the null origin");
    return 0;
  }
  require(is_local(class_origin(page, {page, {}})), "a page is local to its own URL as base");
  require(is_local(class_origin(page, {"", {upper(parsed->scheme)}})),
          "a page is local to its own scheme registered in any letter case");

  const std::string allowed = window_origin(page);
  if (allowed != "null")
    require(window_origin(allowed) == allowed, "a window origin is its own window origin");
  return 0;
}
