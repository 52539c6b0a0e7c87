// Readers of the values of the window settings' JSON text form, one per type of setting. Each
// checks the type before it converts, and reports a problem instead of throwing. The forms are
// described in config/window_settings_json.hpp.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/result.hpp"
#include "config/window_settings.hpp"

namespace vantorel::json_values {

using json = nlohmann::json;

// What is wrong with a value, and where inside it ("" for the value itself, ".width" or "[3]"
// for a part of it).
struct Problem {
  std::string where;
  std::string what;
};
// What a reader returns: nothing once it has stored the value, or the problem.
using Read = Result<void, Problem>;

// The value as JSON text; never throws, whatever the strings hold.
std::string quoted(const json& value);
// "a string", "a number", "an array", ...
std::string describe(const json& value);

// Lengths and positions are finite and at most this many logical points from zero.
inline constexpr int kMaxPoints = 100000;

Read read(const json& value, bool& out);
// A position or offset: from -kMaxPoints to kMaxPoints.
Read read(const json& value, double& out);
// A width or height: from 0 to kMaxPoints.
Read read_length(const json& value, double& out);
Read read(const json& value, std::string& out);
Read read(const json& value, std::uint8_t& out);
Read read(const json& value, std::uint32_t& out);
Read read(const json& value, std::vector<std::string>& out);
Read read(const json& value, WebviewUrl& out);
Read read(const json& value, Theme& out);
Read read(const json& value, TitleBarStyle& out);
Read read(const json& value, BackgroundThrottling& out);
Read read(const json& value, ScrollBarStyle& out);
Read read(const json& value, Color& out);
Read read(const json& value, std::array<std::uint8_t, 16>& out);
Read read(const json& value, Position& out);
Read read(const json& value, PreventOverflow& out);
Read read(const json& value, WindowEffects& out);

// An optional setting: null means "not set".
template <class T>
Read read(const json& value, std::optional<T>& out) {
  if (value.is_null()) {
    out.reset();
    return {};
  }
  T inner{};
  VANTOREL_TRY(read(value, inner));
  out = std::move(inner);
  return {};
}

}  // namespace vantorel::json_values
