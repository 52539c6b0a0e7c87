/*
 * Holds what a web view must remember between calls. Scripts gather in an optional list until the
 * first commit takes them, while failed loads and crashes are each passed to a counter of their
 * own, so a crash does not touch the load attempts.
 */
#include "shell/webview.hpp"

namespace vantorel {

void Webview::show_document(WebviewDocument document) {
  document_ = std::move(document);
}

bool Webview::queue_script(std::string script) {
  if (!pending_scripts_)
    return false;
  pending_scripts_->push_back(std::move(script));
  return true;
}

std::vector<std::string> Webview::on_commit() {
  load_retry_.on_commit();
  // The exchange leaves no list behind, rather than an empty one, which is how queue_script knows
  // to refuse from then on.
  return std::exchange(pending_scripts_, std::nullopt).value_or(std::vector<std::string>{});
}

void Webview::on_load_finished() {
  load_retry_.on_success();
}

std::pair<LoadRetry::Duration, std::uint64_t> Webview::on_load_failed() {
  // Must come before attempt() is read, so that the number goes with this delay.
  const auto delay = load_retry_.on_failure();
  return {delay, load_retry_.attempt()};
}

bool Webview::retry_wanted(std::uint64_t attempt) const {
  return load_retry_.wanted(attempt);
}

std::optional<std::uint64_t> Webview::failing_attempt() const {
  if (!load_retry_.failing())
    return std::nullopt;
  return load_retry_.attempt();
}

CrashBackoff::Duration Webview::on_crash(CrashBackoff::Clock::time_point now) {
  return crash_backoff_.on_crash(now);
}

void Webview::on_reload(CrashBackoff::Clock::time_point now) {
  crash_backoff_.on_reload(now);
}

}  // namespace vantorel
