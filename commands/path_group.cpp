/*
 * Turns the arguments of path commands into JSON answers through string functions that look at
 * nothing but the text. reduce works out the components and joined puts them back together;
 * normalize and resolve both rest on that pair and join ends in normalize, so the three treat ".",
 * ".." and doubled slashes alike. Two commands need more than their arguments: resolve asks for
 * the process's working directory, and resolve_directory looks up a per-user directory and then
 * keeps the answer below it.
 */
#include "commands/path_group.hpp"

#include <filesystem>
#include <map>
#include <optional>
#include <system_error>
#include <utility>

#include "bridge/page_scripts.hpp"
#include "commands/arguments.hpp"
#include "shell/command_context.hpp"

namespace vantorel {

namespace posix_path {
namespace {

// The path without its trailing slashes; a path of slashes only keeps one.
std::string_view trim_trailing_slashes(std::string_view path) {
  // Stopping at one character keeps "/" whole and also keeps back() off an empty view, where it
  // would be undefined.
  while (path.size() > 1 && path.back() == '/')
    path.remove_suffix(1);
  return path;
}

}  // namespace

std::string basename(std::string_view path, std::string_view suffix) {
  if (path.empty())
    return ".";
  path = trim_trailing_slashes(path);
  if (path == "/")
    return "/";
  std::string_view last = path.substr(path.rfind('/') + 1);  // npos + 1 is 0
  // The suffix must be shorter than the component, so that a name is not cut down to nothing:
  // "a.txt" without ".txt" is "a", but ".txt" stays ".txt".
  if (!suffix.empty() && last.size() > suffix.size() && last.ends_with(suffix))
    last.remove_suffix(suffix.size());
  return std::string(last);
}

std::string dirname(std::string_view path) {
  path = trim_trailing_slashes(path);
  if (path == "/")
    return "/";
  const auto slash = path.rfind('/');
  if (slash == std::string_view::npos)
    return ".";
  // The slashes before the last component may be doubled: "a//b" leaves "a/" here, trimmed to "a".
  // For "/a" nothing is left, which stands for the root.
  std::string_view rest = trim_trailing_slashes(path.substr(0, slash));
  return rest.empty() ? "/" : std::string(rest);
}

std::string extname(std::string_view path) {
  // Going through basename keeps the dots of folder names out of it: "a.d/b" has no extension,
  // while "x/a.tar.gz" gives ".gz".
  const std::string last = path.empty() ? std::string() : basename(path);
  const auto dot = last.rfind('.');
  if (dot == std::string::npos || dot == 0)
    return "";
  return last.substr(dot);
}

bool is_absolute(std::string_view path) {
  return path.starts_with('/');
}

namespace {

// The components of the path after "." and ".." are worked out.
std::vector<std::string_view> reduce(std::string_view path, bool absolute) {
  // The kept parts are views into the caller's text, which must outlive them; both callers join
  // them into a string at once.
  std::vector<std::string_view> kept;
  while (!path.empty()) {
    const auto slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    if (part.empty() || part == ".")
      continue;
    if (part == "..") {
      // A kept ".." is not taken off by the next one, so "../.." stays two steps up. In
      // "a/../../b" the first ".." removes "a" and the second finds nothing: the relative path
      // keeps it and gives "../b", while "/a/../../b" drops it and gives "/b".
      if (!kept.empty() && kept.back() != "..") {
        kept.pop_back();
      } else if (!absolute) {
        kept.push_back(part);
      }
      continue;
    }
    kept.push_back(part);
  }
  return kept;
}

std::string joined(const std::vector<std::string_view>& parts) {
  std::string out;
  for (const auto part : parts) {
    if (!out.empty())
      out += '/';
    out += part;
  }
  return out;
}

}  // namespace

std::string normalize(std::string_view path) {
  if (path.empty())
    return ".";
  const bool absolute = is_absolute(path);
  // Noted before reduce, which drops the empty component after a last slash; without this "a/b/"
  // would come back as "a/b".
  const bool trailing = path.back() == '/';
  std::string out = joined(reduce(path, absolute));
  if (out.empty()) {
    if (absolute)
      return "/";
    return trailing ? "./" : ".";
  }
  if (trailing)
    out += '/';
  return absolute ? "/" + out : out;
}

std::string join(const std::vector<std::string>& parts) {
  std::string out;
  for (const auto& part : parts) {
    if (part.empty())
      continue;
    // An absolute part does not start afresh here as it does in resolve: "a" and "/b" make "a//b",
    // which normalize turns into "a/b".
    if (!out.empty())
      out += '/';
    out += part;
  }
  return out.empty() ? "." : normalize(out);
}

std::string resolve(const std::vector<std::string>& parts, std::string_view base) {
  std::string path;
  // Each part goes in front of what is gathered until the text begins with a slash. From "/x",
  // "/a", "b", "../c" the loop builds "../c", "b/../c" and "/a/b/../c", then stops before "/x";
  // the answer is "/a/c".
  for (auto part = parts.rbegin(); part != parts.rend() && !is_absolute(path); ++part) {
    if (part->empty())
      continue;
    if (!path.empty())
      path.insert(0, "/");
    path.insert(0, *part);
  }
  if (!is_absolute(path))
    path = path.empty() ? std::string(base) : std::string(base) + "/" + path;
  return "/" + joined(reduce(path, true));
}

}  // namespace posix_path

namespace {

using json = nlohmann::json;

// The names pages use for the per-user directories.
const std::map<std::string, std::filesystem::path UserDirectories::*, std::less<>>&
directory_names() {
  // A name leads to a member of UserDirectories and not to a path, so one constant table serves
  // whatever environment a call is answered for.
  static const std::map<std::string, std::filesystem::path UserDirectories::*, std::less<>> names =
      {
          {"appCache", &UserDirectories::app_cache},
          {"appConfig", &UserDirectories::app_config},
          {"appData", &UserDirectories::app_data},
          {"appLocalData", &UserDirectories::app_local_data},
          {"appLog", &UserDirectories::app_log},
      };
  return names;
}

Result<json> resolve_directory(const CommandContext& shell, const Arguments& args,
                               const UserEnvironment& environment) {
  const auto name = VANTOREL_TRY(args.required<std::string>("directory"));
  const auto relative = VANTOREL_TRY(args.optional<std::string>("path"));
  const auto member = directory_names().find(name);
  if (member == directory_names().end()) {
    std::string known;
    for (const auto& entry : directory_names())
      known += (known.empty() ? "" : ", ") + entry.first;
    return args.invalid("directory",
                        "there is no directory named `" + name + "` (known: " + known + ")");
  }
  const auto directories = VANTOREL_TRY(user_directories(shell.settings().identifier, environment));
  const std::string base = (directories.*(member->second)).string();
  if (!relative || relative->empty())
    return json(base);
  // join would quietly put "/x" below the base folder, so an absolute path has to be refused
  // before it gets there.
  if (posix_path::is_absolute(*relative))
    return args.invalid("path", "the path must be relative to the directory");
  // Normalised first, so that a step out of the directory can only stand at the front: "a/../../b"
  // becomes "../b" and is refused, "a/../b" passes as "b", and a name such as "..b" is not
  // mistaken for a step up.
  const std::string inside = posix_path::normalize(*relative);
  if (inside == ".." || inside.starts_with("../"))
    return args.invalid("path", "the path leads out of the directory");
  return json(posix_path::join({base, inside}));
}

}  // namespace

CommandGroup path_command_group(std::function<UserEnvironment()> environment) {
  using Args = const Arguments&;
  using Call = const CommandCall&;
  CommandGroup group;
  group.name = "path";
  group.page_script = path_group_script();
  group.on_command = command_table({
      {"basename",
       [](CommandContext&, Call, Args args) -> Result<json> {
         const auto path = VANTOREL_TRY(args.required<std::string>("path"));
         const auto ext = VANTOREL_TRY(args.optional<std::string>("ext"));
         return json(posix_path::basename(path, ext.value_or("")));
       }},
      {"dirname",
       [](CommandContext&, Call, Args args) -> Result<json> {
         return json(posix_path::dirname(VANTOREL_TRY(args.required<std::string>("path"))));
       }},
      {"extname",
       [](CommandContext&, Call, Args args) -> Result<json> {
         return json(posix_path::extname(VANTOREL_TRY(args.required<std::string>("path"))));
       }},
      {"is_absolute",
       [](CommandContext&, Call, Args args) -> Result<json> {
         return json(posix_path::is_absolute(VANTOREL_TRY(args.required<std::string>("path"))));
       }},
      {"join",
       [](CommandContext&, Call, Args args) -> Result<json> {
         return json(
             posix_path::join(VANTOREL_TRY(args.required<std::vector<std::string>>("paths"))));
       }},
      {"normalize",
       [](CommandContext&, Call, Args args) -> Result<json> {
         return json(posix_path::normalize(VANTOREL_TRY(args.required<std::string>("path"))));
       }},
      {"resolve",
       [](CommandContext&, Call, Args args) -> Result<json> {
         const auto parts = VANTOREL_TRY(args.required<std::vector<std::string>>("paths"));
         std::error_code error;
         // The overload with an error code reports a failure, such as a working directory that has
         // been deleted, without throwing.
         const auto here = std::filesystem::current_path(error);
         if (error)
           return fail("the working directory cannot be read: " + error.message());
         return json(posix_path::resolve(parts, here.string()));
       }},
      {"resolve_directory",
       [environment = std::move(environment)](CommandContext& shell, Call, Args args) {
         // The environment is asked for at each call and not when the group is built, so an answer
         // follows what the function returns at that moment.
         return resolve_directory(shell, args, environment());
       }},
  });
  return group;
}

}  // namespace vantorel
