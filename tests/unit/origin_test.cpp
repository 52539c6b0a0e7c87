// Origins: one equality and one written form for every place that compares or writes them.
#include "base/origin.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace vantorel {
namespace {

TEST(Origin, TwoUrlsShareAnOriginBySchemeHostAndEffectivePort) {
  struct Case {
    const char* a;
    const char* b;
    bool same;
  };
  const Case cases[] = {
      {"https://panel.vantorel.com/login", "https://panel.vantorel.com/other?x#y", true},
      {"https://Panel.Vantorel.com/", "https://panel.vantorel.com/", true},      // host case
      {"https://panel.vantorel.com:443/", "https://panel.vantorel.com/", true},  // default port
      {"http://127.0.0.1:8080/", "http://127.0.0.1/", false},
      {"http://panel.vantorel.com/", "https://panel.vantorel.com/", false},
      {"vantorel://localhost/index.html", "vantorel://localhost/other.html", true},
      {"data:text/html,hi", "data:text/html,hi", false},  // opaque: like no other
      {"mailto:a@b", "mailto:a@b", false},
      {"not a url", "not a url", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(same_origin(c.a, c.b), c.same) << c.a << " vs " << c.b;
}

TEST(Origin, IsWrittenAsTheEngineWritesTheOriginHeader) {
  struct Case {
    const char* url;
    std::optional<std::string> written;
  };
  const Case cases[] = {
      {"HTTPS://Panel.Vantorel.COM:443/login", "https://panel.vantorel.com"},
      {"http://127.0.0.1:8080/x", "http://127.0.0.1:8080"},
      {"http://[::1]:80/", "http://[::1]"},
      {"ftp://files.example:21/", "ftp://files.example"},
      {"vantorel://LocalHost/index.html", "vantorel://LocalHost"},  // not a web scheme: as written
      {"data:text/plain,x", std::nullopt},
      {"http://a%2Fb/", std::nullopt},  // a host no origin can hold
  };
  for (const auto& c : cases) {
    const auto origin = origin_of(std::string(c.url));
    ASSERT_TRUE(origin) << c.url;
    EXPECT_EQ(origin->serialized(), c.written) << c.url;
  }
}

}  // namespace
}  // namespace vantorel
