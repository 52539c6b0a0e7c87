#include "desktop_gtk/webview.hpp"

#include <gtk/gtk.h>
#include <malloc.h>

#include <string_view>
#include <utility>

#include "base/guarded.hpp"
#include "base/log.hpp"
#include "base/origin.hpp"
#include "desktop/default_answers.hpp"
#include "desktop_gtk/gl_probe.hpp"
#include "desktop_gtk/guarded_schemes.hpp"
#include "desktop_gtk/load_failure.hpp"
#include "desktop_gtk/pinch_zoom.hpp"
#include "desktop_gtk/post_protocol.hpp"
#include "desktop_gtk/script_sources.hpp"
#include "desktop_gtk/user_data.hpp"

namespace vantorel::gtk {
namespace {

// The key under which a WebKitWebView made here carries its Webview.
constexpr const char* kWebviewKey = "vantorel-webview";

// Start-up (the theme, the menus, the engine's context) frees much of what it allocates. Once
// the first page has loaded, the heap's free pages go back to the system, when the loop is idle,
// instead of counting against the application until later allocations reuse them.
void give_back_start_up_memory() {
  static bool given = false;
  if (std::exchange(given, true))
    return;
  g_idle_add_full(
      G_PRIORITY_LOW,
      [](gpointer) -> gboolean {
        malloc_trim(0);
        return G_SOURCE_REMOVE;
      },
      nullptr, nullptr);
}

// An automation session closes the browsing context it drove (a WebDriver's quit): the window
// goes with its web view, and with the last window the application ends. No page is asked to
// hold it back; the user did not ask for the close.
void close_window_of(WebKitWebView* view, gpointer) noexcept {
  GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(view));
  if (gtk_widget_is_toplevel(toplevel))
    gtk_widget_destroy(toplevel);
}

GObjectPtr<WebKitSettings> make_settings(const desktop::WebviewOptions& options) {
  auto settings = GObjectPtr<WebKitSettings>::adopt(webkit_settings_new());
  WebKitSettings* s = settings.get();
  webkit_settings_set_enable_developer_extras(s, options.developer_extras ? TRUE : FALSE);
  webkit_settings_set_media_playback_requires_user_gesture(s, options.autoplay ? FALSE : TRUE);
  // Scripts of the page are switched off; the shell's own page scripts still run.
  webkit_settings_set_enable_javascript_markup(s, options.javascript_disabled ? FALSE : TRUE);
  webkit_settings_set_enable_back_forward_navigation_gestures(
      s, options.back_forward_gestures ? TRUE : FALSE);
  // Pages may ask for the camera and microphone (getUserMedia); the user answers each request
  // in the prompt of the permission policy. WebKitGTK leaves the API off unless asked.
  webkit_settings_set_enable_media_stream(s, TRUE);
  // The Tab key also stops on links, so the panel can be used from the keyboard alone.
  webkit_settings_set_enable_tabs_to_links(s, TRUE);
  if (options.user_agent)
    webkit_settings_set_user_agent(s, options.user_agent->c_str());
  // Without a GPU the page is painted without GL compositing, which spares the web process the
  // software renderer's memory.
  if (auto policy = acceleration_policy(options.gl_compositing))
    webkit_settings_set_hardware_acceleration_policy(s, *policy);
  return settings;
}

// A script world of the shell's own: what runs in it shares the page's document, but pages cannot
// see its globals or its listeners.
constexpr const char* kShellWorld = "vantorel-shell";

void add_page_scripts(WebKitUserContentManager* content,
                      const std::vector<desktop::PageScript>& scripts) {
  for (const auto& script : scripts) {
    WebKitUserScript* user_script = webkit_user_script_new(
        script.source.c_str(),
        script.frames == desktop::FrameScope::MainFrameOnly ? WEBKIT_USER_CONTENT_INJECT_TOP_FRAME
                                                            : WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
        WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, user_script);
    webkit_user_script_unref(user_script);
  }
  const std::string history_keys(script_sources::kHistoryKeys);
  WebKitUserScript* shell_script = webkit_user_script_new_for_world(
      history_keys.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, kShellWorld, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, shell_script);
  webkit_user_script_unref(shell_script);
}

// The failures of a connection that, through a proxy, are the proxy's.
bool may_be_the_proxys(desktop::LoadFailureKind kind) {
  using Kind = desktop::LoadFailureKind;
  return kind == Kind::Refused || kind == Kind::HostNotFound || kind == Kind::TimedOut ||
         kind == Kind::Offline || kind == Kind::Reset;
}

// "host:port" of a proxy as a resolver names it ("http://proxy:3128"); empty for "direct://".
std::string proxy_address(const char* proxy) {
  GUri* parsed = g_uri_parse(proxy, G_URI_FLAGS_NONE, nullptr);  // caller owns
  if (parsed == nullptr)
    return {};
  std::string address;
  const char* host = g_uri_get_host(parsed);
  if (g_strcmp0(g_uri_get_scheme(parsed), "direct") != 0 && host != nullptr && *host != '\0') {
    address = host;
    if (g_uri_get_port(parsed) > 0)
      address += ":" + std::to_string(g_uri_get_port(parsed));
  }
  g_uri_unref(parsed);
  return address;
}

GdkRGBA to_rgba(const Color& color) {
  return GdkRGBA{color.red / 255.0, color.green / 255.0, color.blue / 255.0, color.alpha / 255.0};
}

}  // namespace

std::optional<std::string> webkit_runtime_version() {
  // The library reports the version it was built as; a zero major version means the running
  // library could not say, which is the only way it can be missing once it is linked.
  const guint major = webkit_get_major_version();
  if (major == 0)
    return std::nullopt;
  return std::to_string(major) + "." + std::to_string(webkit_get_minor_version()) + "." +
         std::to_string(webkit_get_micro_version());
}

Webview::Webview(desktop::WebviewOptions options)
    : label_(options.label), options_(std::move(options)) {}

Result<std::unique_ptr<Webview>> Webview::create(desktop::WebviewOptions options,
                                                 WebContexts& contexts,
                                                 InputCapture::DragReport on_drag) {
  std::unique_ptr<Webview> self(new Webview(std::move(options)));
  desktop::WebviewOptions& o = self->options_;
  // Filled once here, so no report or question below asks whether the core listens.
  o.hooks = desktop::with_default_answers(std::move(o.hooks));

  WebKitWebContext* context = contexts.context_for(o.site_data, o.web_automation);
  for (const auto& endpoint : o.scheme_handlers)
    register_scheme(context, endpoint.scheme);
  for (const auto& [scheme, senders] : o.guarded_schemes)
    guard_scheme(context, scheme, senders);
  check_spelling(context, o.spell_checking);

  self->content_ = GObjectPtr<WebKitUserContentManager>::adopt(webkit_user_content_manager_new());
  add_page_scripts(self->content_.get(), o.page_scripts);

  auto settings = make_settings(o);
  self->view_ = GObjectPtr<WebKitWebView>::adopt(WEBKIT_WEB_VIEW(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager",
                   self->content_.get(), "settings", settings.get(), "is-controlled-by-automation",
                   o.automation_target ? TRUE : FALSE, nullptr)));
  WebKitWebView* view = self->view_.get();
  if (view == nullptr)
    return fail("WebKit could not create the web view");
  if (o.automation_target) {
    contexts.set_automation_view(view);
    g_signal_connect(view, "close", G_CALLBACK(close_window_of), nullptr);
  }

  g_object_set_data(G_OBJECT(view), kWebviewKey, self.get());
  self->routes_ = std::make_unique<SchemeRoutes>(view, o.label, std::move(o.scheme_handlers));
  o.scheme_handlers.clear();

  self->show_error_ground(false);

  // Before the policies' handler, which answers every decision: an error status of the page's
  // server with no page of its own is a failed load, not an empty page.
  self->view_handlers_.push_back(
      g_signal_connect(view, "decide-policy", G_CALLBACK(on_error_response), self.get()));
  self->policies_ = std::make_unique<Policies>(view, o.hooks);
  self->contexts_ = &contexts;
  self->sign_in_ = std::make_unique<SignIn>(view, contexts);
  self->lookups_ = GObjectPtr<GCancellable>::adopt(g_cancellable_new());
  self->file_choosers_ = std::make_unique<FileChoosers>(view);
  self->view_handlers_.push_back(keep_pinch_zoom_off(view));
  Webview* raw = self.get();
  self->input_ = std::make_unique<InputCapture>(
      view, o.drag_handling ? DragHandling::ShellTakesDrags : DragHandling::LeaveToWebKit,
      std::move(on_drag),
      [raw](const desktop::SideButtonEvent& event) { raw->options_.hooks.on_side_button(event); });
  self->view_handlers_.insert(
      self->view_handlers_.end(),
      {
          // The post: what the shell's web-process module sends for a document.
          g_signal_connect(view, "user-message-received", G_CALLBACK(on_user_message), self.get()),
          g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), self.get()),
          g_signal_connect(view, "load-failed", G_CALLBACK(on_load_failed), self.get()),
          g_signal_connect(view, "load-failed-with-tls-errors", G_CALLBACK(on_tls_failure),
                           self.get()),
          g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_process_terminated),
                           self.get()),
      });

  gtk_widget_set_hexpand(GTK_WIDGET(view), TRUE);
  gtk_widget_set_vexpand(GTK_WIDGET(view), TRUE);
  gtk_widget_set_visible(GTK_WIDGET(view), o.visible ? TRUE : FALSE);
  // Whatever the page does with links, a press on a link is not a preview on this desktop:
  // WebKitGTK has no link previews, so that option needs nothing here.

  if (o.url != "about:blank")
    webkit_web_view_load_uri(view, o.url.c_str());
  return self;
}

Webview::~Webview() {
  // A proxy lookup still running answers a view that is gone: it is told so.
  g_cancellable_cancel(lookups_.get());
  sign_in_.reset();
  WebKitWebView* view = view_.get();
  routes_.reset();
  if (view != nullptr)
    g_object_set_data(G_OBJECT(view), kWebviewKey, nullptr);
  input_.reset();
  policies_.reset();
  file_choosers_.reset();
  for (gulong id : view_handlers_)
    disconnect_handler(view, id);
}

const Webview* Webview::of(WebKitWebView* view) {
  return static_cast<const Webview*>(g_object_get_data(G_OBJECT(view), kWebviewKey));
}

void Webview::detach_hooks() {
  if (routes_)
    routes_->clear();
  // The policies and the input capture read the hooks from here at each request: all of them
  // go in one assignment, so none can be left behind, and their defaults answer from now on.
  options_.hooks = desktop::with_default_answers({});
}

desktop::DownloadDecision Webview::decide_download(const std::string& url) const {
  return options_.hooks.on_download(url);
}

void Webview::evaluate_script(const std::string& script) {
  webkit_web_view_evaluate_javascript(view_.get(), script.c_str(),
                                      static_cast<gssize>(script.size()), nullptr, nullptr, nullptr,
                                      nullptr, nullptr);
}

Result<void> Webview::reload() {
  WebKitBackForwardList* history = webkit_web_view_get_back_forward_list(view_.get());
  if (webkit_back_forward_list_get_current_item(history) == nullptr) {
    // No page has committed: the engine's reload would do nothing, so the page loads again.
    const char* uri = webkit_web_view_get_uri(view_.get());
    const std::string address = uri != nullptr && *uri != '\0' ? uri : uri_at_exit_;
    if (!address.empty()) {
      webkit_web_view_load_uri(view_.get(), address.c_str());
      return {};
    }
  }
  webkit_web_view_reload(view_.get());
  return {};
}

void Webview::execute_editing_command(const char* command) {
  webkit_web_view_execute_editing_command(view_.get(), command);
}

void Webview::toggle_inspector() {
  webkit_settings_set_enable_developer_extras(webkit_web_view_get_settings(view_.get()), TRUE);
  WebKitWebInspector* inspector = webkit_web_view_get_inspector(view_.get());
  // The inspector has a web view of its own only while it is open.
  if (webkit_web_inspector_get_web_view(inspector) != nullptr) {
    webkit_web_inspector_close(inspector);
  } else {
    webkit_web_inspector_show(inspector);
  }
}

namespace {

// Marks a view whose print dialog is open.
constexpr const char* kPrintingKey = "vantorel-printing";

void run_print_dialog_of(WebKitWebView* view) {
  if (g_object_get_data(G_OBJECT(view), kPrintingKey) != nullptr)
    return;
  g_object_set_data(G_OBJECT(view), kPrintingKey, GINT_TO_POINTER(1));
  auto operation = GObjectPtr<WebKitPrintOperation>::adopt(webkit_print_operation_new(view));
  GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(view));
  webkit_print_operation_run_dialog(operation.get(),
                                    GTK_IS_WINDOW(toplevel) ? GTK_WINDOW(toplevel) : nullptr);
  g_object_set_data(G_OBJECT(view), kPrintingKey, nullptr);
}

}  // namespace

void Webview::run_print_dialog() {
  run_print_dialog_of(view_.get());
}

void print_later(WebKitWebView* view) {
  g_idle_add_full(
      G_PRIORITY_DEFAULT_IDLE,
      [](gpointer data) -> gboolean {
        auto* view = static_cast<WebKitWebView*>(data);
        // A view its window let go of meanwhile prints nothing.
        if (gtk_widget_get_parent(GTK_WIDGET(view)) != nullptr)
          guarded("printing the page", [&] { run_print_dialog_of(view); });
        return G_SOURCE_REMOVE;
      },
      g_object_ref(view), g_object_unref);
}

void Webview::set_zoom(double zoom) {
  webkit_web_view_set_zoom_level(view_.get(), zoom);
}

void Webview::on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) noexcept {
  auto* self = static_cast<Webview*>(data);
  guarded("reporting a page load", [&] {
    if (event == WEBKIT_LOAD_STARTED) {
      // After a failure, the next load is the engine's error page.
      self->showing_error_page_ = std::exchange(self->load_failed_, false);
      self->failed_load_ending_ = false;
      ++self->loads_begun_;
      return;
    }
    if (self->load_failed_ || self->showing_error_page_ || self->failed_load_ending_)
      return;
    const char* uri = webkit_web_view_get_uri(view);
    if (event == WEBKIT_LOAD_COMMITTED) {
      self->show_error_ground(false);
      if (uri != nullptr)
        self->options_.hooks.on_page_load(desktop::PageLoadEvent::Started, uri);
    } else if (event == WEBKIT_LOAD_FINISHED) {
      give_back_start_up_memory();
      self->sign_in_->page_loaded();
      if (uri != nullptr)
        self->options_.hooks.on_page_load(desktop::PageLoadEvent::Finished, uri);
    }
  });
}

gboolean Webview::on_tls_failure(WebKitWebView*, gchar* uri, GTlsCertificate*,
                                 GTlsCertificateFlags errors, gpointer data) noexcept {
  auto* self = static_cast<Webview*>(data);
  // load-failed follows for the same load; it carries what was wrong with the certificate.
  self->certificate_failure_ = CertificateFailure{uri != nullptr ? uri : "", errors};
  return FALSE;
}

gboolean Webview::on_error_response(WebKitWebView*, WebKitPolicyDecision* decision,
                                    WebKitPolicyDecisionType type, gpointer data) noexcept {
  if (type != WEBKIT_POLICY_DECISION_TYPE_RESPONSE)
    return FALSE;
  auto* self = static_cast<Webview*>(data);
  auto* response_decision = WEBKIT_RESPONSE_POLICY_DECISION(decision);
  if (!webkit_response_policy_decision_is_main_frame_main_resource(response_decision))
    return FALSE;
  WebKitURIResponse* response = webkit_response_policy_decision_get_response(response_decision);
  const guint status = webkit_uri_response_get_status_code(response);
  SoupMessageHeaders* headers = webkit_uri_response_get_http_headers(response);
  const char* length =
      headers != nullptr ? soup_message_headers_get_one(headers, "Content-Length") : nullptr;
  if (status < 400 || g_strcmp0(length, "0") != 0)
    return FALSE;  // a page, or the server's own error page
  const char* uri = webkit_uri_response_get_uri(response);
  self->error_status_ = ErrorStatus{uri != nullptr ? uri : "", static_cast<int>(status)};
  // Not shown: the load fails, and load-failed reports it with the status.
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

gboolean Webview::on_load_failed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error,
                                 gpointer data) noexcept {
  auto* self = static_cast<Webview*>(data);
  std::optional<CertificateFailure> certificate = std::exchange(self->certificate_failure_, {});
  std::optional<ErrorStatus> error_status = std::exchange(self->error_status_, {});
  if (error_status && (uri == nullptr || error_status->uri != uri))
    error_status.reset();
  // A load that was stopped or replaced by another is no failure, and shows no error page;
  // unless it ended because a sign-in on the way to it was given up (which cancels it).
  const bool cancelled =
      g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED) ||
      g_error_matches(error, WEBKIT_POLICY_ERROR,
                      WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE);
  std::optional<desktop::LoadFailureKind> signed_in;
  if (uri != nullptr) {
    if (const auto origin = origin_of(uri); origin && origin->host) {
      const desktop::SignInPeer server{*origin->host, origin->port};
      signed_in =
          self->sign_in_->book().failure_kind(server, cancelled, error->domain == G_TLS_ERROR);
      if (signed_in == desktop::LoadFailureKind::ClientCertificateRefused)
        self->sign_in_->certificate_refused(server);
    }
  }
  if (cancelled && !error_status && !signed_in) {
    return FALSE;
  }
  // The failed load still ends (the engine reports it finished); that is no page loading.
  self->failed_load_ending_ = true;
  gboolean shown = FALSE;
  guarded("reporting a failed load", [&] {
    std::optional<GTlsCertificateFlags> flags;
    if (certificate && uri != nullptr && certificate->uri == uri)
      flags = certificate->flags;
    desktop::LoadFailure failure = to_load_failure(uri, error, flags);
    if (error_status) {
      failure.kind = desktop::LoadFailureKind::HttpStatus;
      failure.http_status = error_status->status;
      failure.message = "HTTP status " + std::to_string(error_status->status) + " with no page";
    }
    if (signed_in) {
      failure.kind = *signed_in;
      failure.proxy = self->sign_in_->book().given_up_proxy();
    }
    log::debug("a load failed: " + std::string(g_quark_to_string(error->domain)) + " " +
               std::to_string(error->code) + ": " + failure.message);
    const bool too_many_restarts =
        g_error_matches(error, SOUP_SESSION_ERROR, SOUP_SESSION_ERROR_TOO_MANY_RESTARTS);
    if (uri != nullptr && (may_be_the_proxys(failure.kind) || too_many_restarts)) {
      self->show_failure_after_proxy_lookup(uri, std::move(failure), too_many_restarts);
      shown = TRUE;  // nothing shows until the answer comes
      return;
    }
    shown = self->show_failure(uri, failure, true);
  });
  return shown;  // otherwise the engine shows its own error page
}

gboolean Webview::show_failure(const char* uri, const desktop::LoadFailure& failure,
                               bool engine_page_next) {
  const std::optional<desktop::FailurePage> page = options_.hooks.on_load_failed(failure);
  if (page && uri != nullptr) {
    // The page stands in for the failed one under its URL: a reload loads that URL, and the
    // back/forward list keeps the failed page's entry only. It has no base URL of the
    // shell's, so it is of no origin the bridge grants anything to.
    load_failed_ = true;
    webkit_web_view_load_alternate_html(view_.get(), page->html.c_str(), uri, nullptr);
    return TRUE;
  }
  load_failed_ = engine_page_next;
  show_error_ground(true);
  return FALSE;
}

namespace {

// What a proxy lookup carries to its answer.
struct ProxyLookup {
  Webview* webview;  // valid unless the lookup was cancelled
  std::uint64_t load;
  std::string uri;
  desktop::LoadFailure failure;
  bool too_many_restarts;
};

}  // namespace

void Webview::show_failure_after_proxy_lookup(const char* uri, desktop::LoadFailure failure,
                                              bool too_many_restarts) {
  g_proxy_resolver_lookup_async(
      contexts_->proxy_resolver(), uri, lookups_.get(), on_proxy_found,
      new_user_data<ProxyLookup>(
          ProxyLookup{this, loads_begun_, uri, std::move(failure), too_many_restarts}));
}

void Webview::on_proxy_found(GObject* resolver, GAsyncResult* result, gpointer data) noexcept {
  const std::unique_ptr<ProxyLookup> lookup(static_cast<ProxyLookup*>(data));
  GError* error = nullptr;
  gchar** proxies = g_proxy_resolver_lookup_finish(G_PROXY_RESOLVER(resolver), result, &error);
  const bool cancelled = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
  g_clear_error(&error);
  std::string proxy;
  if (proxies != nullptr && proxies[0] != nullptr)
    proxy = proxy_address(proxies[0]);
  g_strfreev(proxies);
  if (cancelled)
    return;  // the view is gone
  Webview* self = lookup->webview;
  if (self->loads_begun_ != lookup->load)
    return;  // another load began meanwhile: this failure is not on show any more
  guarded("reporting a failed load", [&] {
    desktop::LoadFailure& failure = lookup->failure;
    if (!proxy.empty()) {
      // Through a proxy the shell only ever connects to the proxy: a server that cannot be
      // reached behind it is the proxy's answer, a page, not a failure to connect.
      failure.proxy = proxy;
      failure.kind = lookup->too_many_restarts ? desktop::LoadFailureKind::ProxyLoginRefused
                                               : desktop::LoadFailureKind::ProxyUnreachable;
    }
    self->show_failure(lookup->uri.c_str(), failure, false);
  });
}

void Webview::show_error_ground(bool error) {
  // White is a plain page's ground, on which the error page's black text reads.
  GdkRGBA ground{1, 1, 1, 1};
  if (!error && options_.transparent) {
    ground = GdkRGBA{0, 0, 0, 0};
  } else if (!error && options_.background_color) {
    ground = to_rgba(*options_.background_color);
  }
  webkit_web_view_set_background_color(view_.get(), &ground);
}

gboolean Webview::on_user_message(WebKitWebView*, WebKitUserMessage* message,
                                  gpointer data) noexcept {
  auto* self = static_cast<Webview*>(data);
  const char* name = webkit_user_message_get_name(message);
  if (g_strcmp0(name, post_protocol::kDocumentBegins) == 0) {
    guarded("reporting a new document", [&] {
      GVariant* parameters = webkit_user_message_get_parameters(message);
      if (parameters == nullptr ||
          !g_variant_is_of_type(parameters, G_VARIANT_TYPE(post_protocol::kDocumentBeginsFormat))) {
        return;
      }
      const char* url = nullptr;
      guint64 document = 0;
      g_variant_get(parameters, "(&st)", &url, &document);
      self->options_.hooks.on_document(url, desktop::DocumentId{document});
    });
    return TRUE;
  }
  if (g_strcmp0(name, post_protocol::kPosted) != 0)
    return FALSE;
  guarded("handling a posted message", [&] {
    GVariant* parameters = webkit_user_message_get_parameters(message);
    if (parameters == nullptr ||
        !g_variant_is_of_type(parameters, G_VARIANT_TYPE(post_protocol::kPostedFormat))) {
      return;
    }
    const char* url = nullptr;
    guint64 document = 0;
    g_variant_get_child(parameters, 0, "&s", &url);
    g_variant_get_child(parameters, 1, "t", &document);
    // The text stays where the message holds it: its length is read there, so a text over the
    // limit is refused before any of it is copied, and any other is handed over in place, never
    // copied. Its bytes are the page's own, a NUL among them, for the core to judge.
    const GVariantPtr text(g_variant_get_child_value(parameters, 2));
    gsize length = 0;
    const auto* bytes = static_cast<const char*>(g_variant_get_fixed_array(text.get(), &length, 1));
    desktop::PostedMessage posted{url, desktop::DocumentId{document}, {}, false};
    if (length > self->options_.posted_message_limit)
      posted.too_large = true;
    else
      posted.text = std::string_view(bytes, length);
    self->options_.hooks.on_posted_message(posted);
  });
  return TRUE;
}

void Webview::evaluate_in_document(desktop::DocumentId document, const std::string& script) {
  GVariant* parameters = g_variant_new(post_protocol::kEvaluateFormat,
                                       static_cast<guint64>(document.value), script.c_str());
  // The message is floating; sending takes it.
  webkit_web_view_send_message_to_page(
      view_.get(), webkit_user_message_new(post_protocol::kEvaluate, parameters), nullptr, nullptr,
      nullptr);
}

void Webview::on_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason,
                                    gpointer data) noexcept {
  auto* self = static_cast<Webview*>(data);
  guarded("recovering from the web process's end", [&] {
    const char* uri = webkit_web_view_get_uri(self->view_.get());
    self->uri_at_exit_ = uri != nullptr ? uri : "";
    self->options_.hooks.on_web_process_terminated();
  });
}

}  // namespace vantorel::gtk
