#include "desktop_gtk/webview.hpp"

#include <gtk/gtk.h>
#include <malloc.h>

#include <utility>

#include "base/guarded.hpp"
#include "base/log.hpp"
#include "desktop_gtk/channel_protocol.hpp"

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
  return settings;
}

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

  WebKitWebContext* context = contexts.context_for(o.site_data, o.web_automation);
  for (const auto& endpoint : o.scheme_handlers)
    register_scheme(context, endpoint.scheme);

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

  self->policies_ = std::make_unique<Policies>(view, o.hooks);
  Webview* raw = self.get();
  self->input_ = std::make_unique<InputCapture>(
      view, o.drag_handling ? DragHandling::ShellTakesDrags : DragHandling::LeaveToWebKit,
      std::move(on_drag), [raw](const desktop::SideButtonEvent& event) {
        if (raw->options_.hooks.on_side_button)
          raw->options_.hooks.on_side_button(event);
      });
  self->view_handlers_ = {
      // The message channel: what the shell's web-process module sends for a document.
      g_signal_connect(view, "user-message-received", G_CALLBACK(on_user_message), self.get()),
      g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), self.get()),
      g_signal_connect(view, "load-failed", G_CALLBACK(on_load_failed), self.get()),
      g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_process_terminated),
                       self.get()),
  };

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
  WebKitWebView* view = view_.get();
  routes_.reset();
  if (view != nullptr)
    g_object_set_data(G_OBJECT(view), kWebviewKey, nullptr);
  input_.reset();
  policies_.reset();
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
  // go in one assignment, so none can be left behind.
  options_.hooks = {};
}

desktop::DownloadDecision Webview::decide_download(const std::string& url) const {
  return options_.hooks.on_download ? options_.hooks.on_download(url)
                                    : desktop::DownloadDecision::Cancel;
}

void Webview::evaluate_script(const std::string& script) {
  webkit_web_view_evaluate_javascript(view_.get(), script.c_str(),
                                      static_cast<gssize>(script.size()), nullptr, nullptr, nullptr,
                                      nullptr, nullptr);
}

Result<void> Webview::reload() {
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

void Webview::run_print_dialog() {
  auto operation = GObjectPtr<WebKitPrintOperation>::adopt(webkit_print_operation_new(view_.get()));
  GtkWidget* toplevel = gtk_widget_get_toplevel(widget());
  webkit_print_operation_run_dialog(operation.get(),
                                    GTK_IS_WINDOW(toplevel) ? GTK_WINDOW(toplevel) : nullptr);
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
      return;
    }
    if (self->load_failed_ || self->showing_error_page_)
      return;
    const char* uri = webkit_web_view_get_uri(view);
    if (event == WEBKIT_LOAD_COMMITTED) {
      self->show_error_ground(false);
      if (uri != nullptr && self->options_.hooks.on_page_load)
        self->options_.hooks.on_page_load(desktop::PageLoadEvent::Started, uri);
    } else if (event == WEBKIT_LOAD_FINISHED) {
      give_back_start_up_memory();
      if (uri != nullptr && self->options_.hooks.on_page_load)
        self->options_.hooks.on_page_load(desktop::PageLoadEvent::Finished, uri);
    }
  });
}

gboolean Webview::on_load_failed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error,
                                 gpointer data) noexcept {
  auto* self = static_cast<Webview*>(data);
  // A load that was stopped or replaced by another is no failure, and shows no error page.
  if (g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED) ||
      g_error_matches(error, WEBKIT_POLICY_ERROR,
                      WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE)) {
    return FALSE;
  }
  guarded("reporting a failed load", [&] {
    self->load_failed_ = true;
    self->show_error_ground(true);
    if (self->options_.hooks.on_load_failed)
      self->options_.hooks.on_load_failed(uri != nullptr ? uri : "", error->message);
  });
  return FALSE;  // the engine shows its own error page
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
  if (g_strcmp0(name, channel_protocol::kDocumentBegins) == 0) {
    guarded("reporting a new document", [&] {
      GVariant* parameters = webkit_user_message_get_parameters(message);
      if (parameters == nullptr ||
          !g_variant_is_of_type(parameters,
                                G_VARIANT_TYPE(channel_protocol::kDocumentBeginsFormat))) {
        return;
      }
      const char* url = nullptr;
      guint64 document = 0;
      g_variant_get(parameters, "(&st)", &url, &document);
      if (self->options_.hooks.on_document)
        self->options_.hooks.on_document(url, desktop::DocumentId{document});
    });
    return TRUE;
  }
  if (g_strcmp0(name, channel_protocol::kPosted) != 0)
    return FALSE;
  guarded("handling a channel message", [&] {
    GVariant* parameters = webkit_user_message_get_parameters(message);
    if (parameters == nullptr ||
        !g_variant_is_of_type(parameters, G_VARIANT_TYPE(channel_protocol::kPostedFormat))) {
      return;
    }
    const char* url = nullptr;
    guint64 document = 0;
    const char* text = nullptr;
    g_variant_get(parameters, "(&st&s)", &url, &document, &text);
    if (self->options_.hooks.on_posted_message)
      self->options_.hooks.on_posted_message(
          desktop::PostedMessage{url, desktop::DocumentId{document}, text});
  });
  return TRUE;
}

void Webview::evaluate_in_document(desktop::DocumentId document, const std::string& script) {
  GVariant* parameters = g_variant_new(channel_protocol::kEvaluateFormat,
                                       static_cast<guint64>(document.value), script.c_str());
  // The message is floating; sending takes it.
  webkit_web_view_send_message_to_page(
      view_.get(), webkit_user_message_new(channel_protocol::kEvaluate, parameters), nullptr,
      nullptr, nullptr);
}

void Webview::on_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason,
                                    gpointer data) noexcept {
  auto* self = static_cast<Webview*>(data);
  guarded("recovering from the web process's end", [&] {
    if (self->options_.hooks.on_web_process_terminated)
      self->options_.hooks.on_web_process_terminated();
  });
}

}  // namespace vantorel::gtk
