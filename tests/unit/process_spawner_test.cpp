// How every desktop starts its launchers (desktop/process_spawner.hpp): the failure texts of a
// launcher that cannot start or does not succeed, and a detached start that really leaves the
// application (not its child, a session of its own, standard streams on /dev/null, no inherited
// descriptor, the target as one argument).
#include "desktop/process_spawner.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace vantorel::desktop {
namespace {

constexpr const char* kAwkwardTarget = "https://a.example/x y?q=$(id)&r=`id`;echo 'hi'\"#f";

TEST(ProcessSpawner, WaitedForLaunchersReportHowTheyEnded) {
  struct Case {
    std::vector<std::string> command;
    std::optional<std::string> failure;
  };
  const std::vector<Case> cases = {
      {{"true"}, std::nullopt},
      {{"false"}, R"(Launcher ["false"] failed with exit status: 1)"},
      {{"python3", "-c", "import sys; sys.exit(3)"},
       R"x(Launcher ["python3", "-c", "import sys; sys.exit(3)"] failed with exit status: 3)x"},
      {{"python3", "-c", "import os; os.kill(os.getpid(), 9)"},
       R"x(Launcher ["python3", "-c", "import os; os.kill(os.getpid(), 9)"] failed with signal: 9)x"},
      {{"vantorel-no-such-launcher"}, "No such file or directory"},
      {{"/nonexistent/vantorel-launcher"}, "No such file or directory"},
      {{}, "Invalid argument"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command.empty() ? "(empty)" : c.command.front());
    const auto done = run_launcher(c.command);
    EXPECT_EQ(done.ok(), !c.failure.has_value());
    if (c.failure && !done.ok()) {
      EXPECT_EQ(done.error().message, *c.failure);
    }
  }
}

TEST(ProcessSpawner, ADetachedStartLeavesTheApplication) {
  char dir_template[] = "/tmp/vantorel-launcher-XXXXXX";
  ASSERT_NE(mkdtemp(dir_template), nullptr);
  const std::filesystem::path dir(dir_template);
  const std::string fifo = (dir / "report").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // A descriptor the application holds open without close-on-exec: the launcher must not get it.
  // Numbered high, so no file the probe opens itself takes its number.
  const int held = fcntl(STDERR_FILENO, F_DUPFD, 100);
  ASSERT_GE(held, 100);

  // The started program writes what it sees of itself into the FIFO; reading it waits for that.
  const std::string probe =
      "import os, sys\n"
      "def is_open(fd):\n"
      "    try:\n"
      "        os.fstat(fd)\n"
      "        return True\n"
      "    except OSError:\n"
      "        return False\n"
      "inherited = is_open(int(sys.argv[3]))\n"
      "with open(sys.argv[1], 'w') as out:\n"
      "    out.write(' '.join(str(v) for v in (os.getsid(0) == os.getpid(), os.getppid(), "
      "inherited)))\n"
      "    out.write('\\n' + '\\n'.join(os.readlink('/proc/self/fd/%d' % fd) for fd in (0, 1, "
      "2)))\n"
      "    out.write('\\n' + sys.argv[2])\n";
  const auto started =
      start_detached({"python3", "-c", probe, fifo, kAwkwardTarget, std::to_string(held)});
  ASSERT_TRUE(started) << started.error().message;
  std::ifstream in(fifo);
  std::stringstream seen;
  seen << in.rdbuf();
  close(held);

  std::string leader;
  long parent = 0;
  std::string inherited;
  std::string null0, null1, null2, target;
  seen >> leader >> parent >> inherited;
  seen.ignore();
  std::getline(seen, null0);
  std::getline(seen, null1);
  std::getline(seen, null2);
  std::getline(seen, target);
  EXPECT_EQ(leader, "True");  // a session of its own
  EXPECT_NE(parent, static_cast<long>(getpid()));
  EXPECT_EQ(inherited, "False");
  EXPECT_EQ(null0, "/dev/null");
  EXPECT_EQ(null1, "/dev/null");
  EXPECT_EQ(null2, "/dev/null");
  EXPECT_EQ(target, kAwkwardTarget);
  std::filesystem::remove_all(dir);
}

TEST(ProcessSpawner, ADetachedStartThatCannotBeMadeFails) {
  const auto done = start_detached({"vantorel-no-such-launcher", "x"});
  ASSERT_FALSE(done);
  EXPECT_EQ(done.error().message, "No such file or directory");
  // A file that exec refuses: the failure comes back from the process that tried to start it.
  char junk_template[] = "/tmp/vantorel-junk-XXXXXX";
  const int fd = mkstemp(junk_template);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(write(fd, "\x01\x02\x03\x04", 4), 4);
  close(fd);
  chmod(junk_template, 0700);
  const auto refused = start_detached({junk_template});
  std::filesystem::remove(junk_template);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, "Exec format error");
}

}  // namespace
}  // namespace vantorel::desktop
