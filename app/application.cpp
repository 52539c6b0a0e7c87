#include "app/application.hpp"

#include <string>
#include <utility>

#include "base/exit_status.hpp"
#include "base/log.hpp"
#include "content/schemes.hpp"

namespace vantorel {
namespace {

// A developer's view of a drag report, e.g. "window main: drag-drop [/home/a/b.txt] at 120, 48".
std::string describe_drag(const std::string& label, const desktop::DragEvent& drag) {
  static constexpr const char* kNames[] = {"drag-enter", "drag-over", "drag-drop", "drag-leave"};
  std::string text = "window " + label + ": " + kNames[static_cast<int>(drag.kind)];
  if (drag.kind == desktop::DragKind::Enter || drag.kind == desktop::DragKind::Drop) {
    text += " [";
    for (std::size_t i = 0; i < drag.paths.size(); ++i)
      text += (i > 0 ? ", " : "") + drag.paths[i];
    text += "]";
  }
  if (drag.kind != desktop::DragKind::Leave) {
    text += " at " + std::to_string(static_cast<long>(drag.position.x)) + ", " +
            std::to_string(static_cast<long>(drag.position.y));
  }
  return text;
}

}  // namespace

namespace {

// The shell's own pages: those relative to the front end when it is a URL, else those of the
// app scheme's own origin. No scheme of this application is registered for every web view.
OriginRules origin_rules_for(const SettingsRecord& settings) {
  OriginRules rules{kAppSchemeOrigin, {}};
  if (settings.build.frontend_dist) {
    if (const auto* url = std::get_if<std::string>(&*settings.build.frontend_dist))
      rules.base_url = *url;
  }
  return rules;
}

}  // namespace

Application::Application(desktop::Desktop& desktop, AppContext context, std::string invoke_key,
                         std::ostream& err)
    : desktop_(desktop),
      err_(&err),
      context_(std::move(context)),
      endpoint_(std::move(invoke_key), Permissions(context_.permissions),
                origin_rules_for(context_.settings), err, page_lines_, registry_, *this) {}

Application::~Application() = default;

Result<void> Application::register_group(CommandGroup group) {
  return registry_.register_group(std::move(group), *this, context_.settings);
}

bool Application::listen_window_menu(const std::string& label, MenuListener listener) {
  if (!windows_.id_of(label))
    return false;
  menus_.listen_window(label, std::move(listener));
  return true;
}

std::shared_ptr<ResourceTable> Application::webview_resources(const std::string& label) {
  const auto webview = windows_.find_webview(label);
  return webview ? webview->resources() : nullptr;
}

std::optional<std::string> Application::window_of_webview(const std::string& webview_label) const {
  const auto webview = windows_.find_webview(webview_label);
  if (!webview)
    return std::nullopt;
  return webview->window_label();
}

std::shared_ptr<ResourceTable> Application::window_resources(const std::string& label) {
  return windows_.window_resources(label);
}

void Application::deliver(const LifecycleEvent& event) {
  registry_.for_each([&](const CommandGroup& group) {
    if (!group.on_event)
      return;
    // One group's failure must not keep the others, or the shell's own sequence, from going on.
    try {
      group.on_event(*this, event);
    } catch (const std::exception& e) {
      log::error("command group " + group.name + " failed on a lifecycle event: " + e.what());
    } catch (...) {
      log::error("command group " + group.name + " failed on a lifecycle event");
    }
  });
  // The application's own handler comes last. This program's does nothing, so it never holds
  // back a close request or an exit request.
}

desktop::LoopHandlers Application::start_running() {
  phase_ = Phase::Running;
  desktop::LoopHandlers handlers;
  handlers.on_ready = [this] { on_ready(); };
  handlers.on_close_requested = [this](desktop::WindowId id) { return on_close_requested(id); };
  handlers.on_destroyed = [this](desktop::WindowId id) { on_destroyed(id); };
  handlers.on_drag = [this](desktop::WindowId id, const desktop::DragEvent& drag) {
    on_drag(id, drag);
  };
  handlers.on_terminate = [this] { on_terminate(); };
  handlers.on_network_available = [this] {
    if (!ended())
      on_network_available();
  };
  handlers.on_reopen = [this](bool has_visible_windows) {
    if (!ended())
      deliver(Reopen{has_visible_windows});
  };
  handlers.on_menu_item = [this](const std::string& item_id) { on_menu_item(item_id); };
  return handlers;
}

void Application::on_ready() {
  Result<void> done = fail("set-up did not run");
  try {
    done = set_up_at_ready();
  } catch (const std::exception& e) {
    done = fail(e.what());
  }
  if (!done) {
    // The loop ends here with no exit event and no clean-up: nothing was promised to the
    // command groups that a half-built application could keep.
    *err_ << "Failed to setup app: " << done.error().message << '\n';
    phase_ = Phase::Failed;
    desktop_.quit(kExitFailure);
    return;
  }
  deliver(Ready{});
}

Result<void> Application::set_up_at_ready() {
  for (const auto& window : context_.settings.app.windows) {
    if (!window.create)
      continue;
    if (auto made = create_window(window); !made)
      return made;
  }
  if (setup_hook_) {
    if (auto done = setup_hook_(*this); !done) {
      return fail("error encountered during setup hook: " + done.error().message);
    }
  }
  return {};
}

bool Application::on_close_requested(desktop::WindowId id) {
  const auto label = windows_.label_of(id);
  if (!label || ended())
    return false;
  const OneShotReply<CloseAnswer> reply;
  const WindowEvent event{*label, window_event::CloseRequested{reply}};
  // The close request is the one window event whose listeners come before the dispatcher.
  for (const auto& listener : windows_.listeners(*label))
    listener(event);
  deliver(event);
  return reply.answer() != CloseAnswer::Hold;
}

void Application::on_destroyed(desktop::WindowId id) {
  // The window leaves the registries before anyone hears of its end.
  const auto removed = windows_.remove_by_id(id);
  if (removed)
    menus_.forget_window(removed->label);
  // After the exit event (termination, or a failed start) the groups hear of nothing more.
  const bool live = phase_ == Phase::Running || phase_ == Phase::ExitChosen;
  if (removed && live) {
    const WindowEvent event{removed->label, window_event::Destroyed{}};
    deliver(event);
    for (const auto& listener : removed->listeners)
      listener(event);
  }
  if (removed) {
    // What pages made in this window goes with it, window first, as at exit.
    removed->resources->clear();
    if (removed->webview) {
      removed->webview->resources()->clear();
      // Its pages' listeners, those on show and those kept for the back/forward cache.
      events_.forget_webview(removed->webview->label());
    }
  }
  const bool was_native = windows_.remove_native(id);
  // An exit once chosen is never asked for again.
  if (!was_native || !windows_.native_empty() || phase_ != Phase::Running)
    return;

  const OneShotReply<ExitAnswer> reply;
  deliver(ExitRequested{std::nullopt, reply});
  if (reply.answer() == ExitAnswer::Prevent)
    return;
  phase_ = Phase::ExitChosen;
  desktop_.quit(kExitNormal);
}

void Application::on_drag(desktop::WindowId id, const desktop::DragEvent& drag) {
  const auto label = windows_.label_of(id);
  if (!label || ended())
    return;
  log::debug(describe_drag(*label, drag));
  const WindowEvent event{*label, window_event::DragDrop{drag}};
  deliver(event);
  for (const auto& listener : windows_.listeners(*label))
    listener(event);
}

void Application::on_terminate() {
  if (ended())
    return;
  // Nothing can hold a termination back: no close request, no exit request.
  deliver_exit();
  desktop_.quit(kExitNormal);
}

void Application::on_menu_item(const std::string& item_id) {
  if (ended())
    return;
  // About is the one item the shell carries out itself, in whichever menu it stands.
  if (const auto entry = menus_.find_item(item_id)) {
    const auto* item = std::get_if<PredefinedItem>(&*entry);
    if (item != nullptr && item->kind == PredefinedKind::About) {
      const AboutMetadata about = item->about.value_or(AboutMetadata{});
      desktop_.show_about(desktop::AboutInfo{about.name, about.version, about.short_version,
                                             about.copyright, about.credits});
      return;
    }
  }
  const MenuEvent event{item_id};
  menus_.notify(event);
  deliver(event);
}

int Application::finish(int loop_code) {
  if (phase_ == Phase::Failed)
    return kExitFailure;
  if (phase_ != Phase::Exited)
    deliver_exit();
  return loop_code;
}

void Application::deliver_exit() {
  phase_ = Phase::Exited;
  deliver(Exit{});
  clean_up();
}

void Application::clean_up() {
  resources_.clear();
  auto [window_tables, webview_tables] = windows_.resource_tables();
  for (const auto& table : window_tables)
    table->clear();
  for (const auto& table : webview_tables)
    table->clear();
}

}  // namespace vantorel
