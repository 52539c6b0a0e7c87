// Opening and revealing on this desktop: the launcher is /usr/bin/open (alone for the default
// application, with "-a <name>" for a named one), and items are revealed in the Finder through
// NSWorkspace. Targets always travel as one argument of their own; no shell is involved.
// Everything here may run on any thread; the commands are started by the desktop core's spawner
// (desktop/process_spawner.hpp).
#pragma once

#include <string>
#include <vector>

#include "base/result.hpp"

namespace vantorel::mac {

inline constexpr const char* kOpen = "/usr/bin/open";

std::vector<std::string> default_launcher_command(const std::string& target);
std::vector<std::string> application_launcher_command(const std::string& target,
                                                      const std::string& application);

// One Finder window with the items (file URLs) selected.
Result<void> reveal_in_finder(const std::vector<std::string>& file_urls);

}  // namespace vantorel::mac
