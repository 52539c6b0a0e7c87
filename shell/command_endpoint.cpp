// The shell's end of the command bridge: the ipc scheme and the message channel of every web
// view. Each request is parsed, judged against the permission table and handed to its command
// group; the answer goes back on the way the request came, to the document that sent it.
#include <memory>
#include <utility>

#include "base/log.hpp"
#include "bridge/command_request.hpp"
#include "bridge/js_literal.hpp"
#include "bridge/judge.hpp"
#include "bridge/page_scripts.hpp"
#include "bridge/reply.hpp"
#include "content/app_scheme.hpp"
#include "shell/application.hpp"
#include "shell/channels.hpp"

namespace vantorel {
namespace {

// Whether two URLs have the same scheme, host and port.
bool same_origin(const std::string& a, const std::string& b) {
  const std::string origin = window_origin(a);
  return origin != "null" && origin == window_origin(b);
}

}  // namespace

desktop::SchemeHandler Application::ipc_scheme_handler() {
  return
      [this](const std::string& label, desktop::SchemeRequest request, desktop::Responder respond) {
        answer_ipc_request(label, std::move(request), std::move(respond));
      };
}

// A body costs what reading and holding it costs, so only a request that can be admitted has it
// read: a page of the shell's own with the right key and a well-formed head, and then no more than
// the limit. Everything else is answered from its head alone (a remote page can only be refused,
// and for a wrong key there is no answer), so its body never leaves the engine.
std::size_t Application::ipc_body_allowance(const std::string& label,
                                            const desktop::SchemeRequest& head) {
  if (head.method != "POST" || !windows_.with_webview(label, [](WindowRecord&, WebviewRecord&) {}))
    return 0;
  const auto parsed = parse_scheme_head(head);
  if (!parsed || !equal_in_constant_time(parsed->invoke_key, invoke_key_) ||
      !std::holds_alternative<Local>(class_origin(parsed->page_url, origin_rules_))) {
    return 0;
  }
  return kMaxRequestBytes;
}

void Application::answer_ipc_request(const std::string& label, desktop::SchemeRequest request,
                                     desktop::Responder respond) {
  if (request.method == "OPTIONS") {
    respond(scheme_options_reply());
    return;
  }
  if (request.method != "POST") {
    respond(scheme_failure(405, "only POST and OPTIONS are allowed"));
    return;
  }
  std::optional<WebviewDocument> current;
  if (!windows_.with_webview(
          label, [&](WindowRecord&, WebviewRecord& webview) { current = webview.document; })) {
    respond(scheme_failure(500, "failed to acquire webview reference"));
    return;
  }
  auto parsed = parse_scheme_request(std::move(request));
  if (!parsed) {
    respond(scheme_failure(500, parsed.error().message));
    return;
  }
  // The engine does not say which document fetched; it is the one on show unless the view has
  // moved on to a page of another origin since.
  std::optional<desktop::DocumentId> document;
  if (current && same_origin(current->url, parsed->page_url))
    document = current->id;
  // A request that is never answered (a wrong invoke key) drops the responder, which ends the
  // engine's request as a dropped one: nothing is left waiting in the shell.
  auto responder = std::make_shared<desktop::Responder>(std::move(respond));
  judge(label, document, std::move(*parsed),
        [responder](CommandOutcome outcome) { (*responder)(scheme_reply(std::move(outcome))); });
}

void Application::answer_channel_message(const std::string& label,
                                         const desktop::ChannelMessage& message) {
  const auto window = windows_.id_of(label);
  if (!window || !windows_.with_webview(label, [](WindowRecord&, WebviewRecord&) {}))
    return;  // the web view is gone: the message is dropped
  auto parsed = parse_channel_message(message.text, message.url);
  if (!parsed) {
    desktop_.evaluate_in_document(
        *window, message.document,
        "console.error(" + js_string_literal(parsed.error().message) + ")");
    return;
  }
  const std::uint32_t success = parsed->callback;
  const std::uint32_t failure = parsed->error;
  const desktop::DocumentId document = message.document;
  judge(label, document, std::move(*parsed),
        [this, window = *window, document, success, failure](const CommandOutcome& outcome) {
          std::string script = channel_reply_script(outcome.ok ? success : failure, outcome);
          run_on_main([this, window, document, script = std::move(script)] {
            desktop_.evaluate_in_document(window, document, script);
          });
        });
}

void Application::judge(const std::string& webview_label,
                        std::optional<desktop::DocumentId> document, CommandRequest request,
                        Reply reply) {
  const Sender sender{webview_label, [this, webview_label] {
                        std::string window_label;
                        windows_.with_webview(webview_label,
                                              [&](WindowRecord& window, WebviewRecord&) {
                                                window_label = window.label;
                                              });
                        return window_label;
                      }};
  log::debug("command request " + request.identifier + " from " + request.page_url);
  const Dispatcher dispatcher{
      [this, &webview_label, document](const std::string& group, const std::string& command,
                                       Invocation&& invocation) {
        const CommandHandler handler = registry_.command_handler(group);
        return handler &&
               handler(*this, CommandCall{command, webview_label, document, std::move(invocation)});
      },
      {}};  // the application has no commands of its own
  judge_and_dispatch(
      Judge{invoke_key_, permissions_, origin_rules_, dispatcher, *err_, wrong_key_lines_}, sender,
      std::move(request), std::move(reply));
}

void Application::emit_event(const std::string& event, const nlohmann::json& payload,
                             const std::optional<EventTarget>& to) {
  const std::string payload_json =
      payload.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  run_on_main([this, event, payload_json, to] {
    for (const auto& delivery : events_.deliveries(event, to)) {
      if (const auto window = windows_.id_of(delivery.webview_label)) {
        desktop_.evaluate_in_document(
            *window, delivery.document,
            event_delivery_script(event, payload_json, delivery.listener_ids));
      }
    }
  });
}

void Application::send_to_channel(const std::string& webview_label, desktop::DocumentId document,
                                  std::uint32_t channel, std::uint64_t index,
                                  ChannelMessage message) {
  auto queue = state_.get<ChannelDataQueue>();
  // A message that cannot be kept is fetched by an id nothing is kept under: the page hears
  // that it is not there.
  std::string script = channel_delivery_script(channel, index, message, [&] {
    auto id = queue != nullptr ? queue->keep(message, webview_label, document) : std::nullopt;
    return id.value_or("");
  });
  run_on_main([this, webview_label, document, script = std::move(script)] {
    if (const auto window = windows_.id_of(webview_label))
      desktop_.evaluate_in_document(*window, document, script);
  });
}

void Application::note_document(const std::string& webview_label, const std::string& url,
                                desktop::DocumentId document) {
  windows_.with_webview(webview_label, [&](WindowRecord&, WebviewRecord& webview) {
    webview.document = WebviewDocument{url, document};
  });
  // The listeners of the documents before it went with them, and what they left uncollected.
  events_.forget_webview(webview_label, document);
  if (auto queue = state_.get<ChannelDataQueue>())
    queue->forget_webview(webview_label, document);
}

}  // namespace vantorel
