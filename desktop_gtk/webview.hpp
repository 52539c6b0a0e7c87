// One WebKitWebView built from the core's WebviewOptions: its web context and data store, the
// shell's schemes, the page scripts at document start, the "ipc" post, settings,
// page-load reports with the queue of scripts waiting for the first page, and the policies and
// input capture of the view. The post comes from the shell's web-process module
// (post_protocol.hpp): each message names the document that posted it.
#pragma once

#include <webkit2/webkit2.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "desktop/desktop.hpp"
#include "desktop/toolkit_window.hpp"
#include "desktop_gtk/file_choosers.hpp"
#include "desktop_gtk/gobject_ptr.hpp"
#include "desktop_gtk/input_capture.hpp"
#include "desktop_gtk/policies.hpp"
#include "desktop_gtk/scheme_router.hpp"
#include "desktop_gtk/sign_in.hpp"
#include "desktop_gtk/web_context.hpp"

namespace vantorel::gtk {

// The version of the WebKit library in use ("2.50.6"), or none when it cannot be read.
std::optional<std::string> webkit_runtime_version();

// Opens the desktop's print dialog for the view's page on a later turn of the loop, parented to
// its window, unless one is open for it already. The dialog runs a loop of its own until the user
// answers; the page runs on meanwhile, and after it either way.
void print_later(WebKitWebView* view);

class Webview final : public desktop::ToolkitWebview {
 public:
  // Creates the web view and starts loading its URL. Main thread only. A hook the options leave
  // empty gets its default answer (desktop/default_answers.hpp).
  static Result<std::unique_ptr<Webview>> create(desktop::WebviewOptions options,
                                                 WebContexts& contexts,
                                                 InputCapture::DragReport on_drag);
  // The Webview of a WebKitWebView made by create(); null for any other.
  static const Webview* of(WebKitWebView* view);
  ~Webview() override;
  Webview(const Webview&) = delete;
  Webview& operator=(const Webview&) = delete;

  GtkWidget* widget() const { return GTK_WIDGET(view_.get()); }
  WebKitWebView* view() const { return view_.get(); }
  const std::string& label() const { return label_; }
  bool focused() const { return options_.focused; }

  // Runs the script in the current page. (Scripts asked for before the first page commits wait
  // in the core's queue, not here.)
  void evaluate_script(const std::string& script) override;
  // Runs the script in that document only; nothing runs once the view shows another.
  void evaluate_in_document(desktop::DocumentId document, const std::string& script) override;
  Result<void> reload() override;
  // The core's answer to a download this view started.
  desktop::DownloadDecision decide_download(const std::string& url) const;
  void execute_editing_command(const char* command);
  // Opens the engine's inspector, or closes it when open; developer extras are switched on for
  // this view first.
  void toggle_inspector();
  // Runs the print dialog for the page, parented to the view's window. It runs a loop of its
  // own until the user answers.
  void run_print_dialog();
  void set_zoom(double zoom) override;
  // Destroys the file choosers the view opened for its page that are still open, unanswered.
  void close_file_choosers() { file_choosers_->close(); }
  // Lets go of every hook and scheme handler of the core, which answer with their defaults from
  // now on: the loop has ended.
  void detach_hooks() override;

 private:
  explicit Webview(desktop::WebviewOptions options);

  static void on_load_changed(WebKitWebView*, WebKitLoadEvent, gpointer self) noexcept;
  static gboolean on_load_failed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error,
                                 gpointer self) noexcept;
  static gboolean on_error_response(WebKitWebView*, WebKitPolicyDecision*, WebKitPolicyDecisionType,
                                    gpointer self) noexcept;
  static gboolean on_tls_failure(WebKitWebView*, gchar* uri, GTlsCertificate*,
                                 GTlsCertificateFlags errors, gpointer self) noexcept;
  // Shows the failure page for a failed load, if the core gives one. `engine_page_next`: the
  // engine shows its own error page unless this shows one (the load-failed handler's answer).
  gboolean show_failure(const char* uri, const desktop::LoadFailure& failure,
                        bool engine_page_next);
  // A load that could not connect may have gone through a proxy: which one is looked up first,
  // since what failed was then the proxy, and the failure is shown when the answer comes.
  void show_failure_after_proxy_lookup(const char* uri, desktop::LoadFailure failure,
                                       bool too_many_restarts);
  static void on_proxy_found(GObject* resolver, GAsyncResult* result, gpointer lookup) noexcept;
  // The ground the page is drawn on: the options' colour, or a light one while the engine's
  // error page shows (that page has no ground of its own and draws black text).
  void show_error_ground(bool error);
  static gboolean on_user_message(WebKitWebView*, WebKitUserMessage*, gpointer self) noexcept;
  static void on_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason,
                                    gpointer self) noexcept;

  std::string label_;
  desktop::WebviewOptions options_;  // its hooks; the rest is applied at creation
  GObjectPtr<WebKitUserContentManager> content_;
  GObjectPtr<WebKitWebView> view_;
  std::unique_ptr<SchemeRoutes> routes_;
  std::unique_ptr<Policies> policies_;
  std::unique_ptr<FileChoosers> file_choosers_;
  std::unique_ptr<InputCapture> input_;
  std::unique_ptr<SignIn> sign_in_;
  // The desktop's web contexts, which outlive the view and say which proxy its pages go
  // through (asked only when a load fails), and the lookups still running, which go with the view.
  WebContexts* contexts_ = nullptr;
  GObjectPtr<GCancellable> lookups_;
  // Counts the loads begun, so a late answer about one that another has replaced goes nowhere.
  std::uint64_t loads_begun_ = 0;
  std::vector<gulong> view_handlers_;
  // A load failed: the shell's failure page (or the engine's error page) loads next. Its own
  // load events are not the page's, so they are not reported.
  bool load_failed_ = false;
  bool showing_error_page_ = false;
  // A load failed and has not ended yet: the end the engine reports is not a page loaded.
  bool failed_load_ending_ = false;
  // What load-failed-with-tls-errors reported, until the load-failed that follows it.
  struct CertificateFailure {
    std::string uri;
    GTlsCertificateFlags flags;
  };
  std::optional<CertificateFailure> certificate_failure_;
  // An error status of the page's server with an empty body, refused until the load-failed
  // that follows it.
  struct ErrorStatus {
    std::string uri;
    int status = 0;
  };
  std::optional<ErrorStatus> error_status_;
  // The view's address when its content process ended. The engine reloads only a page that
  // has committed; one that ended before its first page did leaves nothing to reload.
  std::string uri_at_exit_;
};

}  // namespace vantorel::gtk
