// The shell's end of the command bridge: the ipc scheme and the posted messages of every web
// view. It owns what decides who may call what (the invoke key, the permission table, the origin
// rules, in the judge); each request is parsed, judged and handed to its command group, and the
// answer goes back the way the request came, to the document that sent it. What a request may
// cost is decided before it is read: a scheme request's body from its head, a message of a page
// that is not the shell's own from its envelope.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "bridge/command_request.hpp"
#include "bridge/judge.hpp"
#include "desktop/desktop.hpp"
#include "shell/command_context.hpp"
#include "shell/command_registry.hpp"
#include "shell/webview.hpp"

namespace vantorel {

class CommandEndpoint {
 public:
  // Commands run with `commands` as their context. Every line a request can make the shell
  // write takes its turn in `page_lines`.
  CommandEndpoint(std::string invoke_key, Permissions permissions, OriginRules origin_rules,
                  std::ostream& err, std::shared_ptr<LineBudget> page_lines,
                  CommandRegistry& registry, CommandContext& commands);

  const CommandJudge& judge() const { return judge_; }

  // The ipc scheme of one web view as the desktop serves it: its handler and what a request's
  // body may cost. Both hold the web view weakly: a request that comes in after its window went
  // is answered with a failure.
  desktop::SchemeEndpoint ipc_scheme(const std::weak_ptr<const Webview>& webview);

  // What the pages of one web view post on its post, held as weakly. Main thread only.
  std::function<void(const desktop::PostedMessage&)> post_hook(
      std::weak_ptr<const Webview> webview);

 private:
  // A body costs what reading and holding it costs, so only a request that can be admitted has
  // it read. The head it reads is left in the request for answer_ipc_request.
  std::size_t ipc_body_allowance(desktop::SchemeRequest& head);
  void answer_ipc_request(const Webview& webview, desktop::SchemeRequest request,
                          desktop::Responder respond);
  void on_posted_message(const Webview& webview, const desktop::PostedMessage& message);
  Verdict judge(const Webview& webview, const CommandRequest& request);
  // Carries out what the judge decided about the request: `reply` is called at most once (never
  // for a request with a wrong invoke key).
  void act(const Webview& webview, std::optional<desktop::DocumentId> document,
           CommandRequest request, Verdict verdict, Reply reply);
  // A message of a page that is not the shell's own, judged from its envelope alone. False when
  // the judge admits it: then it is read and judged in full, as any message.
  bool settled_from_envelope(const Webview& webview, const desktop::PostedMessage& message,
                             const std::string& url);
  // The answer to a message on the post: a script run in the document that posted it.
  Reply post_reply(const Webview& webview, desktop::DocumentId document, std::uint32_t success,
                   std::uint32_t failure);
  void report_malformed(const Webview& webview, desktop::DocumentId document,
                        const std::string& text);
  // Runs the script in that document of the window, and nowhere once it has moved on; from any
  // thread. Every answer on the post goes this one way.
  void run_in_document(desktop::WindowId window, desktop::DocumentId document,
                       const std::string& script);

  CommandJudge judge_;
  std::shared_ptr<LineBudget> page_lines_;
  CommandRegistry& registry_;
  CommandContext& commands_;
};

}  // namespace vantorel
