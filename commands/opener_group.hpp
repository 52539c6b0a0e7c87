// The URL opener: the command group "opener". Its page script takes over link clicks that would
// open a new window; its commands hand URLs and files to the desktop:
//   open_url           {url, with?}  -> null; the URL opened by its default application or `with`
//   open_path          {path, with?} -> null; the same for a file or folder
//   reveal_item_in_dir {paths}       -> null; one file manager window showing them selected
// open_url and open_path obey the scope of the admitting entries (commands/opener_scope.hpp);
// each admitted request runs as a job of its own on the worker pool and replies from there.
#pragma once

#include <string>

#include "shell/command_group.hpp"

namespace vantorel {

CommandGroup opener_command_group();

// A path as a file URL: "file://" and the path with every byte but the unreserved characters,
// "/" and the sub-delimiters percent-encoded.
std::string file_url(const std::string& absolute_path);

}  // namespace vantorel
