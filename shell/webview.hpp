// The core's side of one web view: the document it shows, the scripts that wait for its first
// page, when to load a failed page again, when to reload after its content process ended, and the
// objects its pages made. The desktop's web view draws; this one remembers. Main thread only: the
// desktop calls every hook there, so the state needs no lock.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "desktop/desktop.hpp"
#include "shell/crash_backoff.hpp"
#include "shell/load_retry.hpp"
#include "shell/resource_table.hpp"

namespace vantorel {

// The top-level document a web view shows.
struct WebviewDocument {
  std::string url;
  desktop::DocumentId id;
};

class Webview {
 public:
  // A web view stays in the window it was made in.
  Webview(desktop::WebviewId id, std::string label, std::string window_label,
          desktop::WindowId window)
      : id_(id),
        label_(std::move(label)),
        window_label_(std::move(window_label)),
        window_(window) {}

  desktop::WebviewId id() const { return id_; }
  const std::string& label() const { return label_; }
  const std::string& window_label() const { return window_label_; }
  desktop::WindowId window() const { return window_; }
  const std::shared_ptr<ResourceTable>& resources() const { return resources_; }

  // --- Documents ------------------------------------------------------------------------------
  // None until the first one begins.
  const std::optional<WebviewDocument>& document() const { return document_; }
  void show_document(WebviewDocument document);

  // --- Scripts asked for before the first page commit -------------------------------------------
  // Keeps the script for the first commit; false once that has run, when the script runs at once.
  bool queue_script(std::string script);
  // A page committed: the load is no longer failing, and the scripts kept for the first commit
  // are handed over, once (none on later commits).
  std::vector<std::string> on_commit();

  // --- Failed loads -----------------------------------------------------------------------------
  // The page loaded: the run of failures ends.
  void on_load_finished();
  // The page failed to load: the wait before the next attempt, and that attempt's number.
  std::pair<LoadRetry::Duration, std::uint64_t> on_load_failed();
  // The page failed to load in a way only the user can mend: no attempt is made by itself.
  void on_load_failed_for_user() { load_retry_.on_failure_left_to_user(); }
  // Whether that attempt is still the one to make (no page loaded and no later failure since).
  bool retry_wanted(std::uint64_t attempt) const;
  // The attempt to make now that the network is back; none when the page is not failing.
  std::optional<std::uint64_t> failing_attempt() const;

  // --- Crashes of the content process -----------------------------------------------------------
  // How long to wait before reloading; zero reloads at once.
  CrashBackoff::Duration on_crash(CrashBackoff::Clock::time_point now);
  void on_reload(CrashBackoff::Clock::time_point now);

 private:
  const desktop::WebviewId id_;
  const std::string label_;
  const std::string window_label_;
  const desktop::WindowId window_;
  const std::shared_ptr<ResourceTable> resources_ = std::make_shared<ResourceTable>();

  std::optional<WebviewDocument> document_;
  std::optional<std::vector<std::string>> pending_scripts_ = std::vector<std::string>{};
  LoadRetry load_retry_;
  CrashBackoff crash_backoff_;
};

}  // namespace vantorel
