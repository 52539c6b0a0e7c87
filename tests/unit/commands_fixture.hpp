// A shell with the product's command groups on the test desktop, and calls from the shell's own
// page through the command bridge: what commands answer, and the texts of their failures.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "bridge/permission_table.hpp"
#include "bridge/vocabulary.hpp"
#include "commands/builtin_groups.hpp"
#include "commands/path_group.hpp"
#include "tests/unit/shell_fixture.hpp"

namespace vantorel::testing {

using json = nlohmann::json;

inline constexpr const char* kLocalPage = "vantorel://localhost/index.html";

// What a command answered: its value, or its failure (a JSON string).
struct Outcome {
  bool ok = false;
  json value;
  bool operator==(const Outcome&) const = default;
};
inline void PrintTo(const Outcome& o, std::ostream* out) {
  *out << (o.ok ? "ok " : "error ") << o.value.dump();
}
inline Outcome ok(json value) {
  return {true, std::move(value)};
}
inline Outcome error(const std::string& text) {
  return {false, json(text)};
}

// A shell with the product's groups, the path group reading a fixed environment; the steps run
// inside its loop, where `call` sends requests from the shell's own page in window main.
struct Commands {
  ShellRun shell;
  ShellConfig config = [this] {
    auto c = shell.config();
    add_product_groups(c);
    // The registry replaces a group of the same name: the path group with a known environment.
    c.builtin_groups.push_back(path_command_group([] {
      UserEnvironment environment;
      environment.home = "/home/ada";
      environment.xdg_data_home = "/data";
      return environment;
    }));
    c.build_context = [build = c.build_context]() -> Result<AppContext> {
      AppContext context = VANTOREL_TRY(build());
      context.permissions = app_permission_table();
      return context;
    };
    return c;
  }();

  const desktop::WebviewOptions& webview() const { return *shell.desktop.webview(1_window); }

  // The request of the shell's own page for "plugin:<group>|<command>" over the ipc scheme.
  desktop::SchemeRequest request(const std::string& group, const std::string& command,
                                 std::string body,
                                 const std::string& content_type = "application/json") const {
    return {"POST",
            "ipc://localhost/plugin%3A" + group + "%7C" + command,
            {{"Content-Type", content_type},
             {"Origin", "vantorel://localhost"},
             {std::string(vocabulary::kInvokeKeyHeader), shell.app->invoke_key()},
             {std::string(vocabulary::kCallbackHeader), "1"},
             {std::string(vocabulary::kErrorHeader), "2"}},
            std::move(body)};
  }

  // Sends "plugin:<group>|<command>" over the ipc scheme with that body.
  Outcome call(const std::string& group, const std::string& command, const std::string& body,
               const std::string& content_type = "application/json") {
    Outcome outcome;
    webview().scheme_handlers[1].handler(
        request(group, command, body, content_type), [&](desktop::SchemeResponse response) {
          bool bytes = false;
          for (const auto& [name, value] : response.headers) {
            if (name == vocabulary::kResponseStatusHeader)
              outcome.ok = value == "ok";
            if (name == "Content-Type")
              bytes = value == "application/octet-stream";
          }
          // Raw bytes read as a JSON array of numbers.
          outcome.value =
              bytes ? json(std::vector<std::uint8_t>(response.body.begin(), response.body.end()))
                    : json::parse(response.body);
        });
    return outcome;
  }
  Outcome call(const std::string& group, const std::string& command, const json& args = {}) {
    return call(group, command, args.is_null() ? std::string("{}") : args.dump());
  }

  // Calls the group's handler directly, as the web view `main` would past the permission table.
  Outcome direct(const CommandGroup& group, const std::string& command, const json& args) {
    Outcome outcome;
    const Webview sender{desktop::WebviewId{1}, "main", "main", 1_window};
    CommandCall c{command, sender, std::nullopt, Invocation{}};
    c.invocation.request.body = args;
    c.invocation.reply = [&](CommandOutcome answer) {
      outcome.ok = answer.ok;
      outcome.value = std::get<json>(answer.value);
    };
    EXPECT_TRUE(group.on_command(*shell.app, c)) << command;
    return outcome;
  }

  // Runs the steps once the shell is ready and the shell's page is on show, then ends the run.
  void run(const std::function<void()>& steps) {
    shell.desktop.then([&] {
      webview().hooks.on_document(kLocalPage, 7_document);
      steps();
      shell.desktop.terminate();
    });
    EXPECT_EQ(shell.run(std::move(config)), 0);
  }
};

struct Case {
  std::string group, command;
  json args;
  Outcome expected;
};

inline void expect_cases(Commands& c, const std::vector<Case>& cases) {
  for (const auto& k : cases) {
    EXPECT_EQ(c.call(k.group, k.command, k.args), k.expected)
        << k.group << "|" << k.command << " " << k.args.dump();
  }
}

}  // namespace vantorel::testing
