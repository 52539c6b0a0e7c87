// The path command group: POSIX path texts worked out lexically (no file is looked at, no
// symbolic link followed), and the application's per-user directories. docs/commands.md has the
// table of commands and their edge cases.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "config/user_dirs.hpp"
#include "shell/command_group.hpp"

namespace vantorel {

namespace posix_path {
// basename(1): the last component without trailing slashes, and without `suffix` when it ends
// with it and is more than it. "/" for "/" and "//", "." for "".
std::string basename(std::string_view path, std::string_view suffix = {});
// dirname(1): all but the last component, without trailing slashes. "." when there is no
// slash, "/" when only the root is left.
std::string dirname(std::string_view path);
// The last component's extension from its last dot: "" when it has no dot or only a leading
// one (".profile"), "." for a trailing one ("a.").
std::string extname(std::string_view path);
bool is_absolute(std::string_view path);
// "." and empty components removed, ".." taking off the component before it (at the root it
// stays the root; in a relative path with nothing left to take off it is kept). A trailing
// slash is kept; "" gives ".", a leading "//" is read as "/".
std::string normalize(std::string_view path);
// The non-empty parts joined with "/", then normalised; "." when all are empty.
std::string join(const std::vector<std::string>& parts);
// The parts taken from right to left until one is absolute, put after `base` (an absolute
// path) when none is, normalised, and without a trailing slash.
std::string resolve(const std::vector<std::string>& parts, std::string_view base);
}  // namespace posix_path

// The group, reading the per-user directories in the given environment (this process's in the
// product).
CommandGroup path_command_group(
    std::function<UserEnvironment()> environment = current_user_environment);

}  // namespace vantorel
