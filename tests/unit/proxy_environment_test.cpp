/*
 * Checks when an all_proxy setting is turned into an explicit proxy override and when it is left
 * alone. Each case is a small map of environment variables, and the lookup handed to
 * proxy_override answers from that map, so the test sets no variable of its own process. The
 * result, an address with its exempt hosts or nothing, is compared as a whole.
 */
#include "desktop/proxy_environment.hpp"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <optional>
#include <string>

namespace vantorel::desktop {
namespace {

std::optional<ProxyOverride> override_for(const std::map<std::string, std::string>& env) {
  return proxy_override([&](const char* name) -> std::optional<std::string> {
    const auto found = env.find(name);
    // An unset variable gives nullopt, one set to nothing an empty string, so the two stay
    // distinct for the caller.
    if (found == env.end())
      return std::nullopt;
    return found->second;
  });
}

TEST(ProxyEnvironment, NamesAllProxyOnlyWhereTheResolverWouldNotFollowIt) {
  struct Case {
    const char* what;
    std::map<std::string, std::string> env;
    std::optional<ProxyOverride> expected;
  };
  const std::array<Case, 9> cases{{
      {"nothing set", {}, std::nullopt},
      {"all_proxy alone",
       {{"all_proxy", "socks5://127.0.0.1:1080"}},
       ProxyOverride{"socks5://127.0.0.1:1080", {}}},
      {"upper case", {{"ALL_PROXY", " http://p:3128 "}}, ProxyOverride{"http://p:3128", {}}},
      {"with no_proxy",
       {{"all_proxy", "http://p:3128"}, {"no_proxy", "localhost, .corp.test,,10.0.0.0/8"}},
       ProxyOverride{"http://p:3128", {"localhost", ".corp.test", "10.0.0.0/8"}}},
      {"no_proxy exempts everything",
       {{"all_proxy", "http://p:3128"}, {"no_proxy", "*"}},
       std::nullopt},
      // The resolver follows these itself, and they say more than all_proxy.
      {"https_proxy beside",
       {{"all_proxy", "http://p:3128"}, {"https_proxy", "http://q:8080"}},
       std::nullopt},
      {"HTTP_PROXY beside",
       {{"all_proxy", "http://p:3128"}, {"HTTP_PROXY", "http://q:8080"}},
       std::nullopt},
      {"an empty https_proxy does not count",
       {{"all_proxy", "http://p:3128"}, {"https_proxy", ""}},
       ProxyOverride{"http://p:3128", {}}},
      // Under GNOME the desktop's proxy settings win over the environment.
      {"under GNOME",
       {{"all_proxy", "http://p:3128"}, {"XDG_CURRENT_DESKTOP", "ubuntu:GNOME"}},
       std::nullopt},
  }};
  for (const auto& c : cases)
    EXPECT_EQ(override_for(c.env), c.expected) << c.what;
}

}  // namespace
}  // namespace vantorel::desktop
