// What the desktop's About panel shows.
#pragma once

#include <optional>
#include <string>

namespace vantorel::desktop {

struct AboutInfo {
  std::optional<std::string> name;
  std::optional<std::string> version;
  std::optional<std::string> short_version;
  std::optional<std::string> copyright;
  std::optional<std::string> credits;
};

}  // namespace vantorel::desktop
