#include "app/command_endpoint.hpp"

#include <any>
#include <utility>
#include <variant>

#include "base/log.hpp"
#include "base/origin.hpp"
#include "bridge/js_literal.hpp"
#include "bridge/page_scripts.hpp"
#include "bridge/permission_table.hpp"
#include "bridge/post_envelope.hpp"
#include "bridge/reply.hpp"
#include "content/schemes.hpp"

namespace vantorel {

CommandEndpoint::CommandEndpoint(std::string invoke_key, Permissions permissions,
                                 OriginRules origin_rules, std::ostream& err,
                                 std::shared_ptr<LineBudget> page_lines, CommandRegistry& registry,
                                 CommandContext& commands)
    : judge_(std::move(invoke_key), std::move(permissions), std::move(origin_rules), err,
             page_lines),
      page_lines_(std::move(page_lines)),
      registry_(registry),
      commands_(commands) {}

desktop::SchemeEndpoint CommandEndpoint::ipc_scheme(const std::weak_ptr<const Webview>& webview) {
  return desktop::SchemeEndpoint{
      std::string(kIpcScheme),
      [this, webview](desktop::SchemeRequest request, desktop::Responder respond) {
        const auto view = webview.lock();
        if (!view) {
          respond(scheme_failure(500, "failed to acquire webview reference"));
          return;
        }
        answer_ipc_request(*view, std::move(request), std::move(respond));
      },
      [this, webview](desktop::SchemeRequest& head) {
        return webview.expired() ? 0 : ipc_body_allowance(head);
      },
      page_lines_};
}

std::function<void(const desktop::PostedMessage&)> CommandEndpoint::post_hook(
    std::weak_ptr<const Webview> webview) {
  return [this, webview = std::move(webview)](const desktop::PostedMessage& message) {
    if (const auto view = webview.lock())
      on_posted_message(*view, message);
    // else the web view is gone: the message is dropped
  };
}

// Only a page of the shell's own with the right key and a well-formed head has its body read,
// and then no more than the limit. Everything else is answered from its head alone (a remote page
// can only be refused, and for a wrong key there is no answer), so its body never leaves the
// engine.
std::size_t CommandEndpoint::ipc_body_allowance(desktop::SchemeRequest& head) {
  if (head.method != "POST")
    return 0;
  auto parsed = parse_scheme_head(head);
  const bool worth_reading = parsed && judge_.worth_reading(parsed->invoke_key, parsed->page_url);
  head.head_reading = std::move(parsed);
  return worth_reading ? kMaxRequestBytes : 0;
}

void CommandEndpoint::answer_ipc_request(const Webview& webview, desktop::SchemeRequest request,
                                         desktop::Responder respond) {
  if (request.method == "OPTIONS") {
    respond(scheme_options_reply());
    return;
  }
  if (request.method != "POST") {
    respond(scheme_failure(405, "only POST and OPTIONS are allowed"));
    return;
  }
  // The allowance read the head when the desktop asked it; the head is read here only when it
  // did not.
  auto* read = std::any_cast<Result<SchemeRequestHead>>(&request.head_reading);
  Result<SchemeRequestHead> head = read != nullptr ? std::move(*read) : parse_scheme_head(request);
  auto parsed = head ? parse_scheme_request(std::move(*head), std::move(request))
                     : Result<CommandRequest>(head.error());
  if (!parsed) {
    respond(scheme_failure(500, parsed.error().message));
    return;
  }
  // The engine does not say which document fetched; it is the one on show unless the view has
  // moved on to a page of another origin since.
  std::optional<desktop::DocumentId> document;
  if (const auto& shown = webview.document(); shown && same_origin(shown->url, parsed->page_url))
    document = shown->id;
  // A request that is never answered (a wrong invoke key) drops the responder, which ends the
  // engine's request as a dropped one: nothing is left waiting in the shell.
  Verdict verdict = judge(webview, *parsed);
  act(webview, document, std::move(*parsed), std::move(verdict),
      [respond = std::move(respond)](CommandOutcome outcome) {
        respond(scheme_reply(std::move(outcome)));
      });
}

void CommandEndpoint::on_posted_message(const Webview& webview,
                                        const desktop::PostedMessage& message) {
  if (message.too_large) {
    report_malformed(webview, message.document, message_too_large().message);
    return;
  }
  // The URL's one copy: the request keeps it.
  std::string url(message.url);
  if (!judge_.is_own_page(url) && settled_from_envelope(webview, message, url))
    return;
  auto parsed = parse_posted_message(message.text, std::move(url));
  if (!parsed) {
    report_malformed(webview, message.document, parsed.error().message);
    return;
  }
  Reply reply = post_reply(webview, message.document, parsed->callback, parsed->error);
  Verdict verdict = judge(webview, *parsed);
  act(webview, message.document, std::move(*parsed), std::move(verdict), std::move(reply));
}

// This application's table grants nothing to pages that are not the shell's own, so a message of
// such a page can only be refused (or, with a wrong key, go unanswered), unless it is the channel
// fetch command, which needs no grant. Judging needs only the envelope; reading the rest would cost
// what the page chose to send, up to the size limit: for a payload of millions of small values,
// seconds of the main thread and gigabytes. So the envelope is read on its own and judged, and only
// a message the judge admits is read in full, and judged again as read, as a message of the shell's
// own pages is. A message whose payload is not well-formed JSON is therefore refused like any other
// when its envelope can be read: the refusal does not depend on what the payload holds.
bool CommandEndpoint::settled_from_envelope(const Webview& webview,
                                            const desktop::PostedMessage& message,
                                            const std::string& url) {
  auto envelope = read_post_envelope(message.text);
  if (!envelope) {
    report_malformed(webview, message.document, envelope.error().message);
    return true;
  }
  CommandRequest request = envelope_request(std::move(*envelope), url);
  Verdict verdict = judge(webview, request);
  if (std::holds_alternative<Admitted>(verdict))
    return false;
  Reply reply = post_reply(webview, message.document, request.callback, request.error);
  act(webview, message.document, std::move(request), std::move(verdict), std::move(reply));
  return true;
}

Reply CommandEndpoint::post_reply(const Webview& webview, desktop::DocumentId document,
                                  std::uint32_t success, std::uint32_t failure) {
  return [this, window = webview.window(), document, success,
          failure](const CommandOutcome& outcome) {
    run_in_document(window, document, post_reply_script(outcome.ok ? success : failure, outcome));
  };
}

void CommandEndpoint::report_malformed(const Webview& webview, desktop::DocumentId document,
                                       const std::string& text) {
  run_in_document(webview.window(), document, "console.error(" + js_string_literal(text) + ")");
}

void CommandEndpoint::run_in_document(desktop::WindowId window, desktop::DocumentId document,
                                      const std::string& script) {
  commands_.desktop().evaluate_in_document(window, document, script);
}

Verdict CommandEndpoint::judge(const Webview& webview, const CommandRequest& request) {
  log::debug("command request " + request.identifier + " from " + request.page_url);
  return judge_.judge(Sender{webview.label(), webview.window_label()}, request);
}

void CommandEndpoint::act(const Webview& webview, std::optional<desktop::DocumentId> document,
                          CommandRequest request, Verdict verdict, Reply reply) {
  // What became of it, for a developer: the identifier, the class of the page's origin and the
  // verdict; never the invoke key or the payload.
  if (log::enabled(log::Level::Debug)) {
    const bool local = judge_.is_own_page(request.page_url);
    std::string outcome;
    if (const auto* refused = std::get_if<Refused>(&verdict)) {
      // The judge's refusals are texts that name the command, never the request's contents.
      const auto* text = std::get_if<nlohmann::json>(&refused->answer.value);
      outcome = "refused" + (text != nullptr && text->is_string() ? ": " + text->get<std::string>()
                                                                  : std::string());
    } else if (std::holds_alternative<Admitted>(verdict))
      outcome = "admitted";
    else
      outcome = "not answered (the key is not this run's)";
    log::debug("command " + request.identifier + " of a " + (local ? "local" : "remote") +
               " page in web view " + webview.label() + ": " + outcome);
  }
  if (auto* refused = std::get_if<Refused>(&verdict)) {
    reply(std::move(refused->answer));
    return;
  }
  auto* admitted = std::get_if<Admitted>(&verdict);
  if (admitted == nullptr)
    return;  // a wrong invoke key: no answer at all
  CommandCall call{admitted->command, webview, document,
                   Invocation{std::move(request), std::move(reply), std::move(admitted->entries)}};
  // A group that does not take the command leaves the call, and so its reply, untouched.
  const CommandHandler handler = registry_.command_handler(admitted->group);
  if (!handler || !handler(commands_, call))
    call.invocation.reply(command_failure("Command " + admitted->command + " not found"));
}

}  // namespace vantorel
