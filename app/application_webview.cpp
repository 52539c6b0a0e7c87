// The window and web view side of the application: making them at ready, and what their hooks
// do (navigation decisions, page loads with the pending script queue, crashes of the web
// content process).
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "app/application.hpp"
#include "base/absolute_uri.hpp"
#include "base/log.hpp"
#include "bridge/command_request.hpp"
#include "bridge/page_scripts.hpp"
#include "config/user_dirs.hpp"
#include "content/app_scheme.hpp"
#include "content/schemes.hpp"
#include "shell/failure_page.hpp"
#include "shell/page_answers.hpp"
#include "shell/side_buttons.hpp"
#include "shell/window_builder.hpp"

namespace vantorel {
namespace {

bool url_parses(const std::string& url) {
  return parse_absolute_uri(url).ok();
}

}  // namespace

Result<void> Application::create_window(const WindowSettings& settings) {
  if (windows_.id_of(settings.label)) {
    return fail("a window with the label `" + settings.label + "` already exists");
  }
  auto id = desktop_.create_window(window_options(settings, desktop_.opening_monitor()));
  if (!id)
    return id.error();

  // The window's one web view takes the window's label as its own.
  auto webview =
      std::make_shared<Webview>(windows_.next_webview_id(), settings.label, settings.label, *id);
  // Every hook holds the web view it serves, weakly: it goes with its window, and a hook the
  // desktop calls after that finds it gone.
  const std::weak_ptr<Webview> served = webview;
  WindowRecord record;
  record.label = settings.label;
  record.id = *id;
  record.webview = webview;
  windows_.insert(std::move(record));

  desktop::WebviewOptions options = webview_options(settings, web_automation_);
  options.developer_extras = inspector_;
  options.spell_checking = spelling_;
  // A WebDriver session stalls when the page is painted without GL compositing: a run for web
  // automation keeps it, unless the user turned it off.
  options.gl_compositing =
      web_automation_ && gl_compositing_ == desktop::GlCompositingOverride::Auto
          ? desktop::GlCompositingOverride::On
          : gl_compositing_;
  options.page_scripts = page_scripts(settings, *webview);
  options.hooks.on_posted_message = endpoint_.post_hook(served);
  options.posted_message_limit = kMaxRequestBytes;
  const std::string label = webview->label();
  options.hooks.on_document = [this, label, served](const std::string& url,
                                                    desktop::DocumentId document) {
    note_document(label, served.lock().get(), url, document);
  };
  options.hooks.on_navigation = [this, label, served](const std::string& url) {
    return served.expired() ? desktop::NavigationDecision::Allow : decide_navigation(label, url);
  };
  options.hooks.on_page_load = [this, label, served](desktop::PageLoadEvent event,
                                                     const std::string& url) {
    on_page_load(label, served.lock().get(), event, url);
  };
  options.hooks.on_web_process_terminated = [this, served] {
    on_web_process_terminated(served.lock().get());
  };
  options.hooks.on_load_failed =
      [this, served, ground = settings.background_color](const desktop::LoadFailure& failure) {
        const auto view = served.lock();
        return view ? on_load_failed(*view, failure, ground) : std::nullopt;
      };
  options.hooks.on_script_dialog = answer_script_dialog;
  options.hooks.on_new_window = [](const std::string&) {
    log::debug("a new window was not opened");
  };
  options.hooks.on_download = answer_download;
  options.hooks.on_permission_request = answer_permission;
  options.hooks.on_side_button = [this, id = *id](const desktop::SideButtonEvent& event) {
    desktop_.evaluate_script(id, side_button_script(event));
  };
  options.site_data =
      site_data_directories(settings, user_directories(context_.settings.identifier));

  // The app scheme answers from the URI alone, so it never reads a request's body.
  options.scheme_handlers.push_back(desktop::SchemeEndpoint{
      kAppScheme,
      make_app_scheme_handler(context_.assets, window_origin(options.url),
                              [this](WorkerJob job) { pool_.spawn(std::move(job)); }),
      nullptr, page_lines_});
  options.scheme_handlers.push_back(endpoint_.ipc_scheme(served));
  // Only the shell's own pages can be admitted on the ipc scheme, so the desktop may stop every
  // other page's request before its body reaches this process, by the judge's own rules.
  options.guarded_schemes.emplace(kIpcScheme, endpoint_.judge().origin_rules());

  // A page that listens for the close request aimed at this window holds the close back; the
  // pages hear of every close request.
  windows_.add_listener(label, [this, label](const WindowEvent& event) {
    const auto* close = std::get_if<window_event::CloseRequested>(&event.kind);
    if (close == nullptr)
      return;
    if (events_.holds_close(label))
      close->reply.send(CloseAnswer::Hold);
    emit_event(std::string(kCloseRequestedEvent), nullptr,
               EventTarget{EventTarget::Kind::Window, label});
  });

  if (auto made = desktop_.create_webview(*id, std::move(options)); !made) {
    // Forget the window before releasing it, so its destruction raises no exit request.
    windows_.remove_by_id(*id);
    windows_.remove_native(*id);
    desktop_.destroy_window(*id);
    return made.error();
  }
  return {};
}

std::vector<desktop::PageScript> Application::page_scripts(const WindowSettings& settings,
                                                           const Webview& webview) {
  // After the web view's own post: the bridge, then each group's script in registry
  // order, wrapped, then the zoom keys when the window asks for them. Top-level documents only.
  std::vector<desktop::PageScript> scripts;
  auto add = [&](std::string source) {
    scripts.push_back({std::move(source), desktop::FrameScope::MainFrameOnly});
  };
  for (auto& script : bridge_scripts({invoke_key(), webview.window_label(), webview.label()}))
    add(std::move(script));
  registry_.for_each([&](const CommandGroup& group) {
    if (group.page_script)
      add("(function () { " + *group.page_script + " })();");
  });
  if (settings.zoom_hotkeys_enabled)
    add(zoom_keys_script());
  return scripts;
}

void Application::evaluate_in_document(const std::string& webview_label,
                                       desktop::DocumentId document, std::string script) {
  if (const auto webview = windows_.find_webview(webview_label))
    desktop_.evaluate_in_document(webview->window(), document, script);
}

desktop::NavigationDecision Application::decide_navigation(const std::string& label,
                                                           const std::string& url) {
  if (!url_parses(url))
    return desktop::NavigationDecision::Allow;
  auto decision = desktop::NavigationDecision::Allow;
  registry_.for_each([&](const CommandGroup& group) {
    if (decision == desktop::NavigationDecision::Refuse || !group.on_navigation)
      return;
    decision = group.on_navigation(label, url);
  });
  return decision;
}

void Application::on_page_load(const std::string& label, Webview* webview,
                               desktop::PageLoadEvent event, const std::string& url) {
  log::debug(std::string("page load ") +
             (event == desktop::PageLoadEvent::Started ? "started" : "finished") + " in web view " +
             label + ": " + url);
  if (url_parses(url)) {
    registry_.for_each([&](const CommandGroup& group) {
      if (group.on_page_load)
        group.on_page_load(label, event, url);
    });
  }
  if (webview == nullptr)
    return;
  if (event == desktop::PageLoadEvent::Finished) {
    webview->on_load_finished();
    return;
  }
  for (const auto& script : webview->on_commit())
    desktop_.evaluate_script(webview->window(), script);
}

Result<void> Application::evaluate_script(const std::string& webview_label,
                                          const std::string& script) {
  const auto webview = windows_.find_webview(webview_label);
  if (!webview)
    return fail("failed to find webview `" + webview_label + "`");
  if (webview->queue_script(script))
    return {};
  desktop_.evaluate_script(webview->window(), script);
  return {};
}

void Application::on_web_process_terminated(Webview* webview) {
  log::debug("web content process terminated");
  if (webview == nullptr) {
    // A web view goes with its window.
    log::error("failed to get window");
    return;
  }
  const auto delay = webview->on_crash(CrashBackoff::Clock::now());
  if (delay == CrashBackoff::Duration{0}) {
    reload_webview(webview->id());
    return;
  }
  log::debug("web content process ended again soon after a reload; reloading in " +
             std::to_string(delay.count()) + " ms");
  desktop_.post_to_main_after(delay, [this, id = webview->id()] { reload_webview(id); });
}

std::optional<desktop::FailurePage> Application::on_load_failed(Webview& webview,
                                                                const desktop::LoadFailure& failure,
                                                                std::optional<Color> ground) {
  if (!shows_failure_page(failure)) {
    log::info(failure.url + " was not shown (" + failure.message + "); the page stays as it was");
    return std::nullopt;
  }
  if (!tries_again_by_itself(failure)) {
    webview.on_load_failed_for_user();
    log::warn(failure.url + " could not be loaded (" + failure.message +
              "); it is tried again when the user asks");
    return desktop::FailurePage{failure_page_html(failure, std::nullopt, ground)};
  }
  const auto [delay, number] = webview.on_load_failed();
  const std::uint64_t attempt = number;
  log::warn(failure.url + " could not be loaded (" + failure.message + "); trying again in " +
            std::to_string(delay.count() / 1000) + " s");
  desktop_.post_to_main_after(delay, [this, id = webview.id(), attempt] {
    if (const auto waited = windows_.find_webview(id))
      retry_load(*waited, attempt);
  });
  return desktop::FailurePage{failure_page_html(failure, delay, ground)};
}

void Application::on_network_available() {
  for (const auto& webview : windows_.webviews()) {
    if (const auto attempt = webview->failing_attempt()) {
      log::info("the network is back; loading the page again");
      retry_load(*webview, *attempt);
    }
  }
}

void Application::retry_load(const Webview& webview, std::uint64_t attempt) {
  if (!webview.retry_wanted(attempt))
    return;  // a page loaded meanwhile, or a later failure has its own retry
  log::debug("trying the page again");
  if (auto reloaded = desktop_.reload(webview.window()); !reloaded)
    log::error(reloaded.error().message);
}

void Application::reload_webview(desktop::WebviewId id) {
  const auto webview = windows_.find_webview(id);
  if (!webview) {
    // The window went away while the reload waited.
    log::error("failed to find webview");
    return;
  }
  webview->on_reload(CrashBackoff::Clock::now());
  if (auto reloaded = desktop_.reload(webview->window()); !reloaded) {
    log::error(reloaded.error().message);
    return;
  }
  log::debug("webview reloaded");
}

void Application::emit_event(const std::string& event, const nlohmann::json& payload,
                             const std::optional<EventTarget>& to) {
  const std::string payload_json =
      payload.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  for (const auto& delivery : events_.deliveries(event, to)) {
    if (const auto webview = windows_.find_webview(delivery.webview_label)) {
      desktop_.evaluate_in_document(
          webview->window(), delivery.document,
          event_delivery_script(event, payload_json, delivery.listener_ids));
    }
  }
}

void Application::send_to_channel(const std::string& webview_label, desktop::DocumentId document,
                                  std::uint32_t channel, std::uint64_t index,
                                  ChannelMessage message) {
  // A message that cannot be kept is fetched by an id nothing is kept under: the page hears
  // that it is not there.
  std::string script = channel_delivery_script(channel, index, message, [&] {
    return channel_data_.keep(message, webview_label, document).value_or("");
  });
  evaluate_in_document(webview_label, document, std::move(script));
}

void Application::note_document(const std::string& webview_label, Webview* webview,
                                const std::string& url, desktop::DocumentId document) {
  if (webview != nullptr)
    webview->show_document(WebviewDocument{url, document});
  // The listeners of the documents before it wait in case the engine shows one again from its
  // back/forward cache (this may be one of them, whose listeners come back); what those
  // documents left uncollected goes.
  events_.show_document(webview_label, document);
  channel_data_.forget_webview(webview_label, document);
}

}  // namespace vantorel
