// Which proxy the environment asks for that the engine would not follow by itself. The engine's
// proxy resolver (the desktop's) follows https_proxy, http_proxy and no_proxy, and under GNOME
// the desktop's own proxy settings, but not all_proxy, the variable many tools and company login
// scripts set for every scheme: where it alone names a proxy, the shell names it to the engine.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vantorel::desktop {

struct ProxyOverride {
  std::string url;                        // the proxy for every scheme
  std::vector<std::string> ignore_hosts;  // from no_proxy: hosts, domains, addresses, ranges
  bool operator==(const ProxyOverride&) const = default;
};

// `variable` reads one environment variable (none when unset). None: the desktop's resolver has
// the say, as it does under GNOME (the desktop's settings win over the environment there), when
// a proxy variable it follows is set, or when no_proxy exempts every host.
std::optional<ProxyOverride> proxy_override(
    const std::function<std::optional<std::string>(const char*)>& variable);

}  // namespace vantorel::desktop
