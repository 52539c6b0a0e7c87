// A shell run against the test desktop: a small context with one window `main`, a group that
// writes down every lifecycle event it receives, and resources that write down their release.
#pragma once

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/application.hpp"
#include "app/run_shell.hpp"
#include "tests/unit/test_desktop.hpp"

namespace vantorel::testing {

// One line per event, e.g. "ready", "window main close-requested", "exit-requested".
std::string describe(const LifecycleEvent& event);

// A resource that appends "release <name>" to a journal when released.
class JournalResource : public Resource {
 public:
  JournalResource(std::string name, std::shared_ptr<std::vector<std::string>> journal)
      : name_(std::move(name)), journal_(std::move(journal)) {}
  ~JournalResource() override { journal_->push_back("release " + name_); }
  std::string name() const override { return name_; }

 private:
  std::string name_;
  std::shared_ptr<std::vector<std::string>> journal_;
};

WindowSettings test_window(const std::string& label);
// Settings with the given windows, an identity and an empty asset store.
AppContext test_context(std::vector<WindowSettings> windows = {test_window("main")});

struct ShellRun {
  TestDesktop desktop;
  std::ostringstream err;
  // Lifecycle events and resource releases, in the order they happened.
  std::shared_ptr<std::vector<std::string>> journal = std::make_shared<std::vector<std::string>>();
  // The running application, known from the recorder group's set-up on.
  Application* app = nullptr;
  std::vector<WindowSettings> windows = {test_window("main")};
  // Answers the recorder gives to close and exit requests.
  std::optional<CloseAnswer> close_answer;
  std::optional<ExitAnswer> exit_answer;

  // A configuration whose first group ("recorder") journals every event.
  ShellConfig config();
  // The journal without the resource releases: only what the groups heard.
  std::vector<std::string> events() const;
  int run() { return run_shell(desktop, config()); }
  int run(ShellConfig config) { return run_shell(desktop, std::move(config)); }
};

}  // namespace vantorel::testing
