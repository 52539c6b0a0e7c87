#include "desktop/process_spawner.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "base/launcher_failure.hpp"

extern char** environ;

namespace vantorel::desktop {
namespace {

std::string system_error_text(int error) {
  return std::strerror(error);
}

// The program's file: the command's first word itself when it holds a slash, else the first
// executable file of that name in a directory of PATH.
Result<std::string> find_program(const std::string& name) {
  if (name.empty())
    return fail(system_error_text(ENOENT));
  if (name.find('/') != std::string::npos)
    return name;
  const char* path = std::getenv("PATH");
  std::string_view directories = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
  while (true) {
    const std::size_t end = directories.find(':');
    const std::string_view directory = directories.substr(0, end);
    const std::string candidate =
        (directory.empty() ? std::string(".") : std::string(directory)) + "/" + name;
    struct stat info {};
    if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
        access(candidate.c_str(), X_OK) == 0) {
      return candidate;
    }
    if (end == std::string_view::npos)
      break;
    directories.remove_prefix(end + 1);
  }
  return fail(system_error_text(ENOENT));
}

// Everything posix_spawn needs, made before any process is started: the program, its argument
// vector, and how the new process is set up.
class Spawn {
 public:
  Spawn(std::string program, const std::vector<std::string>& command, bool new_session)
      : program_(std::move(program)), arguments_(command) {
    for (auto& argument : arguments_)
      argv_.push_back(argument.data());
    argv_.push_back(nullptr);
    posix_spawn_file_actions_init(&actions_);
    posix_spawnattr_init(&attributes_);
    for (int fd = 0; fd < 3; ++fd)
      posix_spawn_file_actions_addopen(&actions_, fd, "/dev/null", O_RDWR, 0);
    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
#if defined(__APPLE__)
    flags |= POSIX_SPAWN_CLOEXEC_DEFAULT;
#else
    posix_spawn_file_actions_addclosefrom_np(&actions_, 3);
#endif
    if (new_session)
      flags |= POSIX_SPAWN_SETSID;
    // Signals the application blocks or ignores are not the launcher's business.
    sigset_t none;
    sigemptyset(&none);
    sigset_t all;
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes_, &none);
    posix_spawnattr_setsigdefault(&attributes_, &all);
    posix_spawnattr_setflags(&attributes_, flags);
  }
  ~Spawn() {
    posix_spawn_file_actions_destroy(&actions_);
    posix_spawnattr_destroy(&attributes_);
  }
  Spawn(const Spawn&) = delete;
  Spawn& operator=(const Spawn&) = delete;

  // Starts the program; 0, or the errno of why it could not be executed. posix_spawn makes only
  // system calls, which also a child forked from a threaded process may make.
  int start(pid_t& pid) const {
    return posix_spawn(&pid, program_.c_str(), &actions_, &attributes_, argv_.data(), environ);
  }

 private:
  std::string program_;
  std::vector<std::string> arguments_;
  std::vector<char*> argv_;
  posix_spawn_file_actions_t actions_{};
  posix_spawnattr_t attributes_{};
};

pid_t wait_for(pid_t pid, int& status) {
  pid_t done = 0;
  do {
    done = waitpid(pid, &status, 0);
  } while (done < 0 && errno == EINTR);
  return done;
}

}  // namespace

Result<void> start_detached(const std::vector<std::string>& command) {
  if (command.empty())
    return fail(system_error_text(EINVAL));
  const Spawn spawn(VANTOREL_TRY(find_program(command.front())), command, /*new_session=*/true);
  const pid_t middle = fork();
  if (middle < 0)
    return fail(system_error_text(errno));
  if (middle == 0) {
    // The middle process: its end hands the program to init, and its status says whether the
    // program was executed (0) or why not (the errno).
    pid_t program = 0;
    _exit(spawn.start(program));
  }
  int status = 0;
  if (wait_for(middle, status) < 0)
    return fail(system_error_text(errno));
  if (!WIFEXITED(status))
    return fail(launcher_failure(command, status));
  if (const int error = WEXITSTATUS(status); error != 0)
    return fail(system_error_text(error));
  return {};
}

Result<void> run_launcher(const std::vector<std::string>& command) {
  if (command.empty())
    return fail(system_error_text(EINVAL));
  const Spawn spawn(VANTOREL_TRY(find_program(command.front())), command, /*new_session=*/false);
  pid_t child = 0;
  if (const int error = spawn.start(child); error != 0)
    return fail(system_error_text(error));
  int status = 0;
  if (wait_for(child, status) < 0)
    return fail(system_error_text(errno));
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
    return {};
  return fail(launcher_failure(command, status));
}

}  // namespace vantorel::desktop
