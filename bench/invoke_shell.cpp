// The shell of the invoke benchmark: the product's shell and groups, with its panel at
// vantorel://localhost/bench.html, plus the group `bench`, granted to window main for the shell's
// own pages:
// - `echo` answers with its payload, raw bytes as raw bytes;
// - `report` prints its payload as one line of JSON on standard output and answers null.
#include <gtk/gtk.h>

#include <cstdio>
#include <utility>

#include "app/application.hpp"
#include "app/run_shell.hpp"
#include "desktop_gtk/gtk_desktop.hpp"

namespace {

vantorel::CommandGroup bench_group() {
  vantorel::CommandGroup group;
  group.name = "bench";
  group.on_command = [](vantorel::CommandContext&, vantorel::CommandCall& call) {
    auto& invocation = call.invocation;
    if (call.command == "echo") {
      invocation.reply(vantorel::command_success(std::move(invocation.request.body)));
      return true;
    }
    if (call.command == "report") {
      if (const auto* json = vantorel::read_json(invocation.request.body))
        std::printf("%s\n", json->dump().c_str());
      std::fflush(stdout);
      invocation.reply(vantorel::command_success(nullptr));
      return true;
    }
    return false;
  };
  return group;
}

}  // namespace

int main() {
  if (!gtk_init_check(nullptr, nullptr))
    return 101;
  vantorel::gtk::GtkDesktop desktop;
  const auto instance = desktop.register_instance();
  if (!instance) {
    std::fprintf(stderr, "%s\n", instance.error().message.c_str());
    return 101;
  }
  if (*instance == vantorel::gtk::GtkDesktop::Instance::Secondary) {
    std::fprintf(stderr, "another instance is running on this session bus\n");
    return 101;
  }
  vantorel::ShellConfig config = vantorel::product_shell_config();
  config.groups.push_back(bench_group());
  config.build_context = [build = config.build_context]() {
    auto context = build();
    if (context) {
      for (const char* command : {"plugin:bench|echo", "plugin:bench|report"}) {
        context->permissions.allowed[command].push_back(
            vantorel::PermissionEntry{vantorel::Local{}, {"main"}, {}, std::nullopt});
      }
    }
    return context;
  };
  return vantorel::run_shell(desktop, std::move(config));
}
