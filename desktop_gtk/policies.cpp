#include "desktop_gtk/policies.hpp"

#include <gtk/gtk.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

#include "base/guarded.hpp"
#include "desktop_gtk/gobject_ptr.hpp"
#include "desktop_gtk/toplevel.hpp"
#include "desktop_gtk/user_data.hpp"

namespace vantorel::gtk {
namespace {

// Marks a view while one of its permission prompts is open.
constexpr const char* kPromptOpenKey = "vantorel-permission-prompt";

// The request a prompt answers, owned by the prompt's response handler: it goes with the dialog,
// also when the dialog is destroyed unanswered (at quit), and the engine then denies it; and the
// view's mark goes with it.
struct PermissionPrompt {
  PermissionPrompt(WebKitWebView* asking, WebKitPermissionRequest* asked)
      : view(GObjectPtr<WebKitWebView>::ref(asking)),
        request(GObjectPtr<WebKitPermissionRequest>::ref(asked)) {
    g_object_set_data(G_OBJECT(view.get()), kPromptOpenKey, GINT_TO_POINTER(1));
  }
  ~PermissionPrompt() { g_object_set_data(G_OBJECT(view.get()), kPromptOpenKey, nullptr); }
  PermissionPrompt(const PermissionPrompt&) = delete;
  PermissionPrompt& operator=(const PermissionPrompt&) = delete;

  GObjectPtr<WebKitWebView> view;
  GObjectPtr<WebKitPermissionRequest> request;
};

void on_permission_answer(GtkDialog* dialog, gint response, gpointer data) noexcept {
  auto* prompt = static_cast<PermissionPrompt*>(data);
  if (response == GTK_RESPONSE_ACCEPT) {
    webkit_permission_request_allow(prompt->request.get());
  } else {
    webkit_permission_request_deny(prompt->request.get());
  }
  gtk_widget_destroy(GTK_WIDGET(dialog));
}

// Asks the user the core's question, modal to the window, with Deny as the default answer. One
// prompt at a time per view: what a page asks while one is open is denied at once, so a page
// that asks in a loop cannot stack dialogs over the window.
void show_permission_prompt(WebKitWebView* view, WebKitPermissionRequest* request,
                            const desktop::PermissionAnswer& answer) {
  if (g_object_get_data(G_OBJECT(view), kPromptOpenKey) != nullptr) {
    webkit_permission_request_deny(request);
    return;
  }
  GtkWidget* dialog =
      gtk_message_dialog_new(toplevel_of(view), GTK_DIALOG_MODAL, GTK_MESSAGE_QUESTION,
                             GTK_BUTTONS_NONE, "%s", answer.question.c_str());
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", answer.detail.c_str());
  gtk_dialog_add_buttons(GTK_DIALOG(dialog), "_Deny", GTK_RESPONSE_REJECT, "_Allow",
                         GTK_RESPONSE_ACCEPT, nullptr);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_REJECT);
  auto* prompt = new_user_data<PermissionPrompt>(view, request);
  g_signal_connect_data(
      dialog, "response", G_CALLBACK(on_permission_answer), prompt,
      [](gpointer data, GClosure*) { free_user_data<PermissionPrompt>(data); }, GConnectFlags{});
  gtk_widget_show(dialog);
}

desktop::PermissionKind permission_kind(WebKitPermissionRequest* request) {
  if (WEBKIT_IS_NOTIFICATION_PERMISSION_REQUEST(request))
    return desktop::PermissionKind::Notifications;
  if (WEBKIT_IS_CLIPBOARD_PERMISSION_REQUEST(request))
    return desktop::PermissionKind::ClipboardRead;
  if (!WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request))
    return desktop::PermissionKind::Other;
  auto* media = WEBKIT_USER_MEDIA_PERMISSION_REQUEST(request);
  if (webkit_user_media_permission_is_for_display_device(media))
    return desktop::PermissionKind::Screen;
  const bool audio = webkit_user_media_permission_is_for_audio_device(media);
  const bool video = webkit_user_media_permission_is_for_video_device(media);
  if (audio && video)
    return desktop::PermissionKind::CameraAndMicrophone;
  if (video)
    return desktop::PermissionKind::Camera;
  return audio ? desktop::PermissionKind::Microphone : desktop::PermissionKind::Other;
}

desktop::ScriptDialogKind dialog_kind(WebKitScriptDialogType type) {
  switch (type) {
    case WEBKIT_SCRIPT_DIALOG_CONFIRM:
      return desktop::ScriptDialogKind::Confirm;
    case WEBKIT_SCRIPT_DIALOG_PROMPT:
      return desktop::ScriptDialogKind::Prompt;
    case WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM:
      return desktop::ScriptDialogKind::LeavePage;
    default:
      return desktop::ScriptDialogKind::Alert;
  }
}

// Activating a page's notification on the desktop brings its window forward; the page hears of
// it as a click on the notification.
void on_notification_clicked(WebKitNotification*, gpointer view) noexcept {
  guarded("bringing the window of a notification forward", [&] {
    if (GtkWindow* window = toplevel_of(WEBKIT_WEB_VIEW(view)))
      gtk_window_present(window);
  });
}

}  // namespace

// The engine shows the notification on the desktop's notification service itself (the default
// handler runs after this one); the shell adds what activating it does. The handler goes with
// the view.
gboolean Policies::on_show_notification(WebKitWebView* view, WebKitNotification* notification,
                                        gpointer) noexcept {
  g_signal_connect_object(notification, "clicked", G_CALLBACK(on_notification_clicked), view,
                          GConnectFlags{});
  return FALSE;
}

GtkWidget* Policies::on_create(WebKitWebView*, WebKitNavigationAction* action,
                               gpointer data) noexcept {
  const auto& hooks = static_cast<Policies*>(data)->hooks_;
  guarded("reporting a new-window request", [&] {
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    hooks.on_new_window(uri != nullptr ? uri : "");
  });
  return nullptr;  // the desktop opens no window by itself: window.open returns null
}

// Nothing is shown: returning TRUE closes the dialog with the core's answer in it.
gboolean Policies::on_script_dialog(WebKitWebView*, WebKitScriptDialog* dialog,
                                    gpointer data) noexcept {
  const auto& hooks = static_cast<Policies*>(data)->hooks_;
  const desktop::ScriptDialogKind kind = dialog_kind(webkit_script_dialog_get_dialog_type(dialog));
  // When the hook fails, the dialog answers as if dismissed; leaving goes on.
  desktop::ScriptDialogAnswer answer;
  answer.confirmed = kind == desktop::ScriptDialogKind::LeavePage;
  guarded("answering a script dialog", [&] {
    answer = hooks.on_script_dialog({kind, webkit_script_dialog_get_message(dialog)});
  });
  if (kind == desktop::ScriptDialogKind::Confirm || kind == desktop::ScriptDialogKind::LeavePage) {
    webkit_script_dialog_confirm_set_confirmed(dialog, answer.confirmed ? TRUE : FALSE);
  } else if (kind == desktop::ScriptDialogKind::Prompt && answer.text) {
    webkit_script_dialog_prompt_set_text(dialog, answer.text->c_str());
  }
  return TRUE;
}

gboolean Policies::on_permission_request(WebKitWebView*, WebKitPermissionRequest* request,
                                         gpointer data) noexcept {
  auto* self = static_cast<Policies*>(data);
  if (!guarded("answering a permission request", [&] { self->answer_permission(request); }))
    webkit_permission_request_deny(request);
  return TRUE;
}

// WebKitGTK's request does not carry its origin; the document that answers for it is the
// committed one (during a navigation the view's URI already names the target). A cross-origin
// frame can only ask when that document delegated the device to it.
void Policies::answer_permission(WebKitPermissionRequest* request) const {
  const desktop::PermissionAnswer answer =
      hooks_.on_permission_request({permission_kind(request), committed_uri_});
  switch (answer.decision) {
    case desktop::PermissionDecision::Allow:
      webkit_permission_request_allow(request);
      break;
    case desktop::PermissionDecision::Deny:
      webkit_permission_request_deny(request);
      break;
    case desktop::PermissionDecision::AskUser:
      show_permission_prompt(view_, request, answer);
      break;
  }
}

Policies::Policies(WebKitWebView* view, const desktop::WebviewHooks& hooks)
    : view_(view), hooks_(hooks) {
  handlers_ = {
      g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), this),
      g_signal_connect(view, "create", G_CALLBACK(on_create), this),
      g_signal_connect(view, "script-dialog", G_CALLBACK(on_script_dialog), this),
      g_signal_connect(view, "permission-request", G_CALLBACK(on_permission_request), this),
      g_signal_connect(view, "show-notification", G_CALLBACK(on_show_notification), this),
      g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), this),
  };
}

void Policies::on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) noexcept {
  if (event != WEBKIT_LOAD_COMMITTED)
    return;
  const char* uri = webkit_web_view_get_uri(view);
  static_cast<Policies*>(data)->committed_uri_ = uri != nullptr ? uri : "";
}

Policies::~Policies() {
  for (gulong id : handlers_)
    disconnect_handler(view_, id);
}

gboolean Policies::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                    WebKitPolicyDecisionType type, gpointer data) noexcept {
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
      type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION &&
      type != WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
    return FALSE;
  }
  // A decision that fails lets the engine go on as it would by itself.
  if (!guarded("deciding a navigation",
               [&] { static_cast<Policies*>(data)->decide(decision, type); })) {
    webkit_policy_decision_use(decision);
  }
  return TRUE;
}

void Policies::decide(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type) const {
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
    // What the engine cannot show would become a download: the download hook decides, and
    // without one the page stays as it is.
    auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
    if (webkit_response_policy_decision_is_mime_type_supported(response)) {
      webkit_policy_decision_use(decision);
      return;
    }
    const char* uri =
        webkit_uri_request_get_uri(webkit_response_policy_decision_get_request(response));
    const bool download =
        hooks_.on_download(uri != nullptr ? uri : "") == desktop::DownloadDecision::Proceed;
    if (download) {
      webkit_policy_decision_download(decision);
    } else {
      webkit_policy_decision_ignore(decision);
    }
    return;
  }
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
      WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  const bool refused =
      uri != nullptr && hooks_.on_navigation(uri) == desktop::NavigationDecision::Refuse;
  if (refused) {
    webkit_policy_decision_ignore(decision);
  } else {
    webkit_policy_decision_use(decision);
  }
}

}  // namespace vantorel::gtk
