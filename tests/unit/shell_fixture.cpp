/*
 * Runs the shell against a test desktop and gathers what happened in one shared journal of text
 * lines. ShellRun::config() builds a configuration whose recorder group finds the Application
 * during set-up, hangs journaling resources on it, turns events into lines with describe() and
 * sends the prepared close and exit answers. Event lines and release lines mix in the journal, and
 * events() filters the releases out again. The callbacks point into the ShellRun, so it has to
 * stay in place and outlive the configuration; set its windows before calling config().
 */
#include "tests/unit/shell_fixture.hpp"

#include <type_traits>

namespace vantorel::testing {

std::string describe(const LifecycleEvent& event) {
  return std::visit(
      [](const auto& e) -> std::string {
        using E = std::decay_t<decltype(e)>;
        if constexpr (std::is_same_v<E, Ready>) {
          return "ready";
        } else if constexpr (std::is_same_v<E, Resumed>) {
          return "resumed";
        } else if constexpr (std::is_same_v<E, IterationDone>) {
          return "iteration-done";
        } else if constexpr (std::is_same_v<E, WindowEvent>) {
          // Indexed by the position of the kind's alternative, so the words have to stay in the
          // order of the variant behind `kind`: index 6 reads as "close-requested".
          const char* kinds[] = {"resized", "moved",     "focused",         "scale",
                                 "theme",   "drag-drop", "close-requested", "destroyed"};
          return "window " + e.label + " " + kinds[e.kind.index()];
        } else if constexpr (std::is_same_v<E, WebviewEvent>) {
          return "webview " + e.label;
        } else if constexpr (std::is_same_v<E, MenuEvent>) {
          return "menu " + e.item_id;
        } else if constexpr (std::is_same_v<E, ExitRequested>) {
          return e.code ? "exit-requested " + std::to_string(*e.code) : "exit-requested";
        } else if constexpr (std::is_same_v<E, Exit>) {
          return "exit";
        } else if constexpr (std::is_same_v<E, UrlsOpened>) {
          return "urls-opened";
        } else {
          // The last alternative has no type test: an event type added without a branch lands here
          // and fails to compile unless it has this field.
          return std::string("reopen ") + (e.has_visible_windows ? "true" : "false");
        }
      },
      event);
}

WindowSettings test_window(const std::string& label) {
  WindowSettings window;
  window.label = label;
  window.title = "Vantorel";
  window.url = ExternalUrl{"http://127.0.0.1:9/login"};
  return window;
}

AppContext test_context(std::vector<WindowSettings> windows) {
  SettingsRecord settings;
  settings.product_name = "Vantorel";
  settings.version = "1.0.0";
  settings.identifier = "com.vantorel.test";
  settings.app.windows = std::move(windows);
  PackageIdentity identity{"Vantorel", SemanticVersion{1, 0, 0, {}, {}}, "Vantorel", "Vantorel",
                           "vantorel"};
  return AppContext{std::move(settings),
                    std::move(identity),
                    {},
                    std::nullopt,
                    AssetStore(std::span<const CompressedAsset>{})};
}

std::vector<std::string> ShellRun::events() const {
  std::vector<std::string> events;
  for (const auto& line : *journal) {
    if (!line.starts_with("release "))
      events.push_back(line);
  }
  return events;
}

ShellConfig ShellRun::config() {
  ShellConfig config;
  // The windows are copied into the callback, so a later change to the member does not reach the
  // context.
  config.build_context = [windows = windows] { return Result<AppContext>(test_context(windows)); };
  config.err = &err;
  config.random = [](std::span<std::uint8_t> buffer) -> Result<void> {
    // A 16-byte buffer becomes 0, 1, 2 up to 15, the same in repeated runs.
    for (std::size_t i = 0; i < buffer.size(); ++i)
      buffer[i] = static_cast<std::uint8_t>(i);
    return {};
  };
  CommandGroup recorder;
  recorder.name = "recorder";
  recorder.setup = [this](CommandContext& shell, const nlohmann::json&) -> Result<void> {
    // The tests reach the application itself, which a command group never does.
    app = &dynamic_cast<Application&>(shell);
    app->resources().add(std::make_shared<JournalResource>("app", journal));
    return {};
  };
  recorder.on_event = [this](CommandContext&, const LifecycleEvent& event) {
    // Journaled before a reply goes out, so the request stands ahead of whatever the answer sets
    // off.
    journal->push_back(describe(event));
    // Resources are added to the windows known at Ready; one opened later gets none from this
    // group.
    if (std::holds_alternative<Ready>(event)) {
      Application& application = *app;
      for (const auto& label : application.window_labels()) {
        application.window_resources(label)->add(
            std::make_shared<JournalResource>("window " + label, journal));
        application.webview_resources(label)->add(
            std::make_shared<JournalResource>("webview " + label, journal));
      }
    }
    if (const auto* window = std::get_if<WindowEvent>(&event)) {
      const auto* close = std::get_if<window_event::CloseRequested>(&window->kind);
      // Without a prepared answer the recorder sends no reply.
      if (close != nullptr && close_answer)
        close->reply.send(*close_answer);
    }
    if (const auto* exit = std::get_if<ExitRequested>(&event); exit != nullptr && exit_answer) {
      exit->reply.send(*exit_answer);
    }
  };
  config.groups.push_back(std::move(recorder));
  return config;
}

}  // namespace vantorel::testing
