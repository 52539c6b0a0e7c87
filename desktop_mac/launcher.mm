#import "desktop_mac/launcher.h"

#import <AppKit/AppKit.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "base/launcher_failure.hpp"
#include "desktop_mac/strings.h"

extern char** environ;

namespace vantorel::mac {
namespace {

// posix_spawn's file actions and attributes, released when they go.
class SpawnSetup {
 public:
  explicit SpawnSetup(bool new_session) {
    posix_spawn_file_actions_init(&actions_);
    posix_spawnattr_init(&attributes_);
    for (int fd = 0; fd < 3; ++fd)
      posix_spawn_file_actions_addopen(&actions_, fd, "/dev/null", O_RDWR, 0);
    // Signals the application blocks or ignores are not the launcher's business.
    sigset_t none;
    sigemptyset(&none);
    sigset_t all;
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes_, &none);
    posix_spawnattr_setsigdefault(&attributes_, &all);
    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
    if (new_session)
      flags |= POSIX_SPAWN_SETSID;
    posix_spawnattr_setflags(&attributes_, flags);
  }
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions_);
    posix_spawnattr_destroy(&attributes_);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;

  // The child's pid, or the system's text when it could not be executed.
  Result<pid_t> spawn(const std::vector<std::string>& command) {
    if (command.empty())
      return fail(std::strerror(EINVAL));
    std::vector<std::string> arguments = command;
    std::vector<char*> argv;
    for (auto& argument : arguments)
      argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int error =
        posix_spawn(&pid, arguments.front().c_str(), &actions_, &attributes_, argv.data(), environ);
    if (error != 0)
      return fail(std::strerror(error));
    return pid;
  }

 private:
  posix_spawn_file_actions_t actions_;
  posix_spawnattr_t attributes_;
};

int wait_for(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

}  // namespace

std::vector<std::string> default_launcher_command(const std::string& target) {
  return {kOpen, target};
}

std::vector<std::string> application_launcher_command(const std::string& target,
                                                      const std::string& application) {
  return {kOpen, target, "-a", application};
}

Result<void> start_detached(const std::vector<std::string>& command) {
  SpawnSetup setup(/*new_session=*/true);
  const pid_t pid = VANTOREL_TRY(setup.spawn(command));
  // Reaped by a thread of its own, so the application never waits for the launcher and no
  // zombie is left behind.
  std::thread([pid] { wait_for(pid); }).detach();
  return {};
}

Result<void> run_launcher(const std::vector<std::string>& command) {
  SpawnSetup setup(/*new_session=*/false);
  const pid_t pid = VANTOREL_TRY(setup.spawn(command));
  const int status = wait_for(pid);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
    return {};
  return fail(launcher_failure(command, status));
}

Result<void> reveal_in_finder(const std::vector<std::string>& file_urls) {
  NSMutableArray<NSURL*>* urls = [NSMutableArray array];
  for (const auto& text : file_urls) {
    NSURL* url = [NSURL URLWithString:ns_string(text)];
    if (url == nil)
      return fail("not a file URL: " + text);
    [urls addObject:url];
  }
  // One call for every item, also for none: the Finder opens one window with them selected.
  [[NSWorkspace sharedWorkspace] activateFileViewerSelectingURLs:urls];
  return {};
}

}  // namespace vantorel::mac
