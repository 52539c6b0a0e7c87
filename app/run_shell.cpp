#include "app/run_shell.hpp"

#include <string>
#include <type_traits>
#include <variant>

#include "base/exit_status.hpp"
#include "base/log.hpp"
#include "shell/menu.hpp"

namespace vantorel {
namespace {

// Start-up after the application exists: the menu, the command groups and the initialisation
// pass. Runs on the main thread before the loop, as everything of the core does.
Result<void> start(Application& app, std::vector<CommandGroup> builtin_groups) {
  const AppContext& context = app.context();

  // The program supplies no menu of its own, so the default menu becomes the application menu.
  Menu menu = VANTOREL_TRY(build_default_menu(context.identity, context.settings));
  VANTOREL_TRY(app.menus().install_app_menu(std::move(menu)));
  log::debug("start: the application menu is set");

  // The built-in command groups, in their fixed order; each registration runs its set-up at
  // once (Application::register_group).
  for (auto& group : builtin_groups)
    VANTOREL_TRY(app.register_group(std::move(group)));

  // The builder's groups stand first in the registry; their set-up runs now. Groups that
  // registered above are passed over, their set-up having run.
  VANTOREL_TRY(app.registry().initialize_all(app, context.settings));
  log::debug("start: " + std::to_string(app.registry().names().size()) +
             " command groups are set up");
  return {};
}

}  // namespace

int run_shell(desktop::Desktop& desktop, ShellConfig config) {
  std::ostream& err = config.err != nullptr ? *config.err : std::cerr;

  auto invoke_key = make_invoke_key(config.random);
  if (!invoke_key) {
    err << "unable to make the invoke key: " << invoke_key.error().message << '\n';
    return kExitFailure;
  }

  log::debug("start: the invoke key is made");

  auto context = build_context_on_thread(config.build_context, config.context_stack_size, err);
  if (!context)
    return kExitFailure;  // the messages are on `err` already
  if (!context->settings.app.windows.empty()) {
    const std::string opens = std::visit(
        []<typename Url>(const Url& url) -> std::string {
          if constexpr (std::is_same_v<Url, AppPath>)
            return "the built-in page " + url.path;
          else
            return url.url;
        },
        context->settings.app.windows.front().url);
    log::debug("start: the context is built; the main window opens " + opens);
  }

  Application app(desktop, std::move(*context), std::move(*invoke_key), err);
  // The builder's groups enter by the registry rule (a later group of the same name replaces
  // an earlier one) without running their set-up yet.
  for (auto& group : config.groups)
    app.registry().add(std::move(group));
  app.set_setup_hook(std::move(config.setup));
  app.set_web_automation(config.web_automation);
  app.set_inspector(config.inspector);
  app.set_spelling(config.spelling);
  app.set_gl_compositing(config.gl_compositing);
  log::debug(std::string("start: web automation ") + (config.web_automation ? "on" : "off") +
             ", web inspector " + (config.inspector ? "on" : "off") + ", spelling " +
             (config.spelling ? "on" : "off"));

  Result<void> started = fail("start-up did not run");
  try {
    started = start(app, std::move(config.builtin_groups));
  } catch (const std::exception& e) {
    started = fail(e.what());
  }
  if (!started) {
    err << "error while running Vantorel Panel: " << started.error().message << '\n';
    return kExitFailure;
  }
  log::debug("start: running the main loop");
  const int loop_code = desktop.run_loop(app.start_running());
  return app.finish(loop_code);
}

}  // namespace vantorel
