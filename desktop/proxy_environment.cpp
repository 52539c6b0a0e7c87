/*
 * Decides in a fixed order whether a proxy must be named to the engine. GNOME and the scheme
 * variables are checked first, and either one ends the search with none. Only then does all_proxy
 * give the address and no_proxy the exemptions.
 */
#include "desktop/proxy_environment.hpp"

#include <sstream>
#include <string_view>

#include "base/trimmed.hpp"

namespace vantorel::desktop {
namespace {

// The lower-case name first, as the tools that read these variables do.
std::optional<std::string> either(
    const std::function<std::optional<std::string>(const char*)>& variable, const char* lower,
    const char* upper) {
  // A variable that is set but blank counts as unset, so an empty https_proxy still lets
  // HTTPS_PROXY be tried.
  for (const char* name : {lower, upper}) {
    if (auto value = variable(name); value && !trimmed(*value).empty())
      return trimmed(*value);
  }
  return std::nullopt;
}

// Whole entries are compared, with case: "ubuntu:GNOME" matches, "GNOME-Classic" alone does not.
bool under_gnome(const std::optional<std::string>& desktops) {
  if (!desktops)
    return false;
  std::stringstream list(*desktops);
  std::string desktop;
  while (std::getline(list, desktop, ':')) {
    if (desktop == "GNOME")
      return true;
  }
  return false;
}

}  // namespace

std::optional<ProxyOverride> proxy_override(
    const std::function<std::optional<std::string>(const char*)>& variable) {
  if (under_gnome(variable("XDG_CURRENT_DESKTOP")))
    return std::nullopt;
  if (either(variable, "https_proxy", "HTTPS_PROXY") ||
      either(variable, "http_proxy", "HTTP_PROXY"))
    return std::nullopt;
  auto all = either(variable, "all_proxy", "ALL_PROXY");
  if (!all)
    return std::nullopt;
  ProxyOverride chosen{*all, {}};
  if (const auto exempt = either(variable, "no_proxy", "NO_PROXY")) {
    std::stringstream list(*exempt);
    std::string host;
    while (std::getline(list, host, ',')) {
      host = trimmed(host);
      // Also discards hosts collected before it: "a.example, *" gives no override.
      if (host == "*")
        return std::nullopt;
      if (!host.empty())
        chosen.ignore_hosts.push_back(host);
    }
  }
  return chosen;
}

}  // namespace vantorel::desktop
