// What the fuzz targets share: the input as text, its split into fields, and the check that
// stops a run when a property of a parser does not hold.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace vantorel::fuzz {

inline std::string_view as_text(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// The text cut at its first `count - 1` line feeds: `count` fields at most, the last one holding
// the rest with its own line feeds. Fewer fields when the text has fewer lines.
inline std::vector<std::string_view> fields(std::string_view text, std::size_t count) {
  std::vector<std::string_view> out;
  while (out.size() + 1 < count) {
    const std::size_t end = text.find('\n');
    if (end == std::string_view::npos)
      break;
    out.push_back(text.substr(0, end));
    text.remove_prefix(end + 1);
  }
  out.push_back(text);
  return out;
}

// A property that every input must keep. A failure is a finding: the text goes to standard
// error and the run aborts, so that libFuzzer saves the input as a crash.
inline void require(bool holds, const char* property) {
  if (!holds) {
    std::fprintf(stderr, "property does not hold: %s\n", property);
    std::abort();
  }
}

// How deeply a value nests (a scalar is 1), found without calling itself: the value may be
// exactly what a recursive walk would fail on.
inline std::size_t json_depth(const nlohmann::json& value) {
  std::size_t deepest = 0;
  std::vector<std::pair<const nlohmann::json*, std::size_t>> pending = {{&value, 1}};
  while (!pending.empty()) {
    const auto [node, depth] = pending.back();
    pending.pop_back();
    deepest = depth > deepest ? depth : deepest;
    if (node->is_structured()) {
      for (const auto& child : *node)
        pending.emplace_back(&child, depth + 1);
    }
  }
  return deepest;
}

}  // namespace vantorel::fuzz
