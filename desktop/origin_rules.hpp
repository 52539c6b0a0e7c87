// What makes a page one of the shell's own besides the app scheme's origin: the inputs of the
// classing that the bridge applies to every page (bridge/origin_class.hpp). It crosses the seam
// because a desktop may apply that same classing inside the web engine's own processes, to stop
// a request there that the shell would only refuse (SchemeEndpoint::senders).
#pragma once

#include <string>
#include <vector>

namespace vantorel::desktop {

struct OriginRules {
  // The URL that the shell's own pages are relative to; empty when the front end is no URL.
  std::string base_url;
  // Custom schemes registered for every web view (the app and ipc schemes are not among them).
  std::vector<std::string> custom_schemes;
  bool operator==(const OriginRules&) const = default;
};

}  // namespace vantorel::desktop
