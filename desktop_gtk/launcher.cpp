#include "desktop_gtk/launcher.hpp"

#include <fcntl.h>
#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>
#include <linux/close_range.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include "base/launcher_failure.hpp"
#include "desktop_gtk/gobject_ptr.hpp"

namespace vantorel::gtk {
namespace {

std::string system_error_text(int error) {
  return std::strerror(error);
}

// A file descriptor closed when it goes.
class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() { reset(); }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  void reset() {
    if (fd_ >= 0)
      close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

// Everything the child needs, made before the fork: between fork and exec only calls that are
// safe in the child of a threaded process are made.
struct Prepared {
  std::string program;
  std::vector<std::string> arguments;
  std::vector<char*> argv;
};

Result<Prepared> prepare(const std::vector<std::string>& command) {
  if (command.empty())
    return fail(system_error_text(EINVAL));
  GCharPtr found(g_find_program_in_path(command.front().c_str()));
  if (!found)
    return fail(system_error_text(ENOENT));
  Prepared prepared{found.get(), command, {}};
  for (auto& argument : prepared.arguments)
    prepared.argv.push_back(argument.data());
  prepared.argv.push_back(nullptr);
  return prepared;
}

// In the child: reports errno on the pipe and ends.
[[noreturn]] void child_failed(int report_fd) {
  const int error = errno;
  [[maybe_unused]] const ssize_t written = write(report_fd, &error, sizeof error);
  _exit(127);
}

// In the child: standard streams on /dev/null, default signal handling, no inherited
// descriptors, then the program.
[[noreturn]] void exec_child(const Prepared& prepared, int null_fd, int report_fd) {
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  sigaction(SIGPIPE, &default_action, nullptr);
  for (int fd = 0; fd < 3; ++fd) {
    if (dup2(null_fd, fd) < 0)
      child_failed(report_fd);
  }
  close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
  execv(prepared.program.c_str(), prepared.argv.data());
  child_failed(report_fd);
}

pid_t wait_for(pid_t pid, int& status) {
  pid_t done = 0;
  do {
    done = waitpid(pid, &status, 0);
  } while (done < 0 && errno == EINTR);
  return done;
}

// Starts the command; with detach, in a grandchild of a session of its own. Returns the child's
// pid (the middle process, already reaped, when detached) once the program runs.
Result<pid_t> spawn(const std::vector<std::string>& command, bool detach) {
  const Prepared prepared = VANTOREL_TRY(prepare(command));
  Fd null_fd(open("/dev/null", O_RDWR | O_CLOEXEC));
  if (null_fd.get() < 0)
    return fail(system_error_text(errno));
  int pipe_fds[2];
  if (pipe2(pipe_fds, O_CLOEXEC) < 0)
    return fail(system_error_text(errno));
  Fd report_read(pipe_fds[0]);
  Fd report_write(pipe_fds[1]);

  const pid_t child = fork();
  if (child < 0)
    return fail(system_error_text(errno));
  if (child == 0) {
    if (detach) {
      const pid_t grandchild = fork();
      if (grandchild < 0)
        child_failed(report_write.get());
      if (grandchild > 0)
        _exit(0);
      setsid();
    }
    exec_child(prepared, null_fd.get(), report_write.get());
  }
  report_write.reset();
  int status = 0;
  if (detach)
    wait_for(child, status);

  // The pipe closes at the exec; before that, a failure writes its errno.
  int error = 0;
  ssize_t got = 0;
  do {
    got = read(report_read.get(), &error, sizeof error);
  } while (got < 0 && errno == EINTR);
  if (got == static_cast<ssize_t>(sizeof error)) {
    if (!detach)
      wait_for(child, status);
    return fail(system_error_text(error));
  }
  return child;
}

}  // namespace

std::vector<std::string> default_launcher_command(const std::string& target) {
  return {"xdg-open", target};
}

std::vector<std::string> application_launcher_command(const std::string& desktop_entry,
                                                      const std::string& target) {
  return {"gio", "launch", desktop_entry, target};
}

std::string find_desktop_entry(const std::string& application) {
  const std::string id = application.ends_with(".desktop") ? application : application + ".desktop";
  if (auto info = GObjectPtr<GDesktopAppInfo>::adopt(g_desktop_app_info_new(id.c_str()))) {
    if (const char* file = g_desktop_app_info_get_filename(info.get()))
      return file;
  }
  GList* all = g_app_info_get_all();
  std::string found;
  for (GList* item = all; item != nullptr; item = item->next) {
    auto* info = static_cast<GAppInfo*>(item->data);
    const char* name = g_app_info_get_name(info);
    if (found.empty() && G_IS_DESKTOP_APP_INFO(info) && name != nullptr && application == name) {
      if (const char* file = g_desktop_app_info_get_filename(G_DESKTOP_APP_INFO(info)))
        found = file;
    }
  }
  g_list_free_full(all, g_object_unref);
  return found;
}

Result<void> start_detached(const std::vector<std::string>& command) {
  VANTOREL_TRY(spawn(command, true));
  return {};
}

Result<void> run_launcher(const std::vector<std::string>& command) {
  const pid_t child = VANTOREL_TRY(spawn(command, false));
  int status = 0;
  if (wait_for(child, status) < 0)
    return fail(system_error_text(errno));
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
    return {};
  return fail(launcher_failure(command, status));
}

Result<void> show_items(const std::vector<std::string>& uris) {
  GError* raw_error = nullptr;
  auto bus =
      GObjectPtr<GDBusConnection>::adopt(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &raw_error));
  GErrorPtr error(raw_error);
  if (!bus)
    return fail(error ? error->message : "no session bus");
  GVariantBuilder items;
  g_variant_builder_init(&items, G_VARIANT_TYPE("as"));
  for (const auto& uri : uris)
    g_variant_builder_add(&items, "s", uri.c_str());
  GVariant* reply = g_dbus_connection_call_sync(
      bus.get(), "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
      "org.freedesktop.FileManager1", "ShowItems", g_variant_new("(ass)", &items, ""), nullptr,
      G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &raw_error);
  error.reset(raw_error);
  if (reply == nullptr)
    return fail(error ? error->message : "ShowItems failed");
  g_variant_unref(reply);
  return {};
}

}  // namespace vantorel::gtk
