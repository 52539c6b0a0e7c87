#include "desktop/gtk/policies.hpp"

#include <gtk/gtk.h>

#include <memory>

#include "base/log.hpp"
#include "content/app_scheme.hpp"
#include "desktop/gtk/gobject_ptr.hpp"
#include "desktop/gtk/guarded.hpp"

namespace vantorel::gtk {
namespace {

GtkWindow* toplevel_of(WebKitWebView* view) {
  GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(view));
  return GTK_IS_WINDOW(top) ? GTK_WINDOW(top) : nullptr;
}

// window.open and links to new windows get no web view: nothing opens, window.open is null.
GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) noexcept {
  return nullptr;
}

// No alert, confirm or prompt is shown. Returning TRUE closes the dialog with the values left
// in it: alert returns, confirm is false, prompt is null. Leaving a page is never held up.
gboolean on_script_dialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer) noexcept {
  switch (webkit_script_dialog_get_dialog_type(dialog)) {
    case WEBKIT_SCRIPT_DIALOG_CONFIRM:
      webkit_script_dialog_confirm_set_confirmed(dialog, FALSE);
      break;
    case WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM:
      webkit_script_dialog_confirm_set_confirmed(dialog, TRUE);
      break;
    default:
      break;
  }
  return TRUE;
}

struct FileChoice {
  GObjectPtr<WebKitFileChooserRequest> request;
  GObjectPtr<GtkFileChooserNative> dialog;
};

void on_file_choice(GtkNativeDialog* dialog, gint response, gpointer data) noexcept {
  std::unique_ptr<FileChoice> choice(static_cast<FileChoice*>(data));
  if (response != GTK_RESPONSE_ACCEPT) {
    webkit_file_chooser_request_cancel(choice->request.get());
    return;
  }
  GSList* files = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(dialog));
  std::vector<const gchar*> paths;
  for (GSList* f = files; f != nullptr; f = f->next)
    paths.push_back(static_cast<gchar*>(f->data));
  paths.push_back(nullptr);
  webkit_file_chooser_request_select_files(choice->request.get(), paths.data());
  g_slist_free_full(files, g_free);
}

// A file input opens the desktop's file chooser, modal to the window. Multiple selection
// follows the element. Any file can be chosen: the element's accepted types are offered first,
// as the chosen filter, and every file beside them. (WebKitGTK does not tell whether an element
// asks for directories, so the chooser always picks files.)
void show_file_chooser(WebKitWebView* view, WebKitFileChooserRequest* request) {
  const bool multiple = webkit_file_chooser_request_get_select_multiple(request);
  auto dialog = GObjectPtr<GtkFileChooserNative>::adopt(
      gtk_file_chooser_native_new(multiple ? "Choose Files" : "Choose a File", toplevel_of(view),
                                  GTK_FILE_CHOOSER_ACTION_OPEN, "_Open", "_Cancel"));
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog.get());
  gtk_file_chooser_set_select_multiple(chooser, multiple);
  gtk_file_chooser_set_local_only(chooser, TRUE);
  if (GtkFileFilter* accepted = webkit_file_chooser_request_get_mime_types_filter(request)) {
    if (gtk_file_filter_get_name(accepted) == nullptr)
      gtk_file_filter_set_name(accepted, "Accepted files");
    gtk_file_chooser_add_filter(chooser, accepted);
    GtkFileFilter* all = gtk_file_filter_new();  // floating: the chooser sinks it
    gtk_file_filter_set_name(all, "All files");
    gtk_file_filter_add_pattern(all, "*");
    gtk_file_chooser_add_filter(chooser, all);
    gtk_file_chooser_set_filter(chooser, accepted);
  }
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog.get()), TRUE);
  auto* choice = new FileChoice{GObjectPtr<WebKitFileChooserRequest>::ref(request), dialog};
  g_signal_connect(dialog.get(), "response", G_CALLBACK(on_file_choice), choice);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog.get()));
}

gboolean on_file_chooser(WebKitWebView* view, WebKitFileChooserRequest* request,
                         gpointer) noexcept {
  // The page must hear an answer even when the chooser cannot be shown.
  if (!guarded("showing a file chooser", [&] { show_file_chooser(view, request); }))
    webkit_file_chooser_request_cancel(request);
  return TRUE;
}

struct MediaPrompt {
  GObjectPtr<WebKitPermissionRequest> request;
};

void on_media_answer(GtkDialog* dialog, gint response, gpointer data) noexcept {
  std::unique_ptr<MediaPrompt> prompt(static_cast<MediaPrompt*>(data));
  if (response == GTK_RESPONSE_ACCEPT) {
    webkit_permission_request_allow(prompt->request.get());
  } else {
    webkit_permission_request_deny(prompt->request.get());
  }
  gtk_widget_destroy(GTK_WIDGET(dialog));
}

}  // namespace

// Camera and microphone: the user decides for the requesting origin; the shell grants nothing
// by itself. Every other permission is refused. WebKitGTK's request does not carry its origin;
// the document that asked is the committed one (during a navigation the view's URI already
// names the target). A cross-origin frame can only ask when that document delegated the
// device to it, so the prompt names the document that answers for the request.
gboolean Policies::on_permission_request(WebKitWebView* view, WebKitPermissionRequest* request,
                                         gpointer data) noexcept {
  auto* self = static_cast<Policies*>(data);
  if (!WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request) ||
      !guarded("asking for a device", [&] { self->ask_for_device(view, request); })) {
    webkit_permission_request_deny(request);
  }
  return TRUE;
}

void Policies::ask_for_device(WebKitWebView* view, WebKitPermissionRequest* request) const {
  auto* media = WEBKIT_USER_MEDIA_PERMISSION_REQUEST(request);
  const bool audio = webkit_user_media_permission_is_for_audio_device(media);
  const bool video = webkit_user_media_permission_is_for_video_device(media);
  const bool display = webkit_user_media_permission_is_for_display_device(media);
  const char* what = display          ? "share your screen"
                     : audio && video ? "use your camera and microphone"
                     : video          ? "use your camera"
                                      : "use your microphone";
  const std::string origin = origin_of(committed_uri_.empty() ? nullptr : committed_uri_.c_str());
  GtkWidget* dialog =
      gtk_message_dialog_new(toplevel_of(view), GTK_DIALOG_MODAL, GTK_MESSAGE_QUESTION,
                             GTK_BUTTONS_NONE, "%s", (origin + " wants to " + what + ".").c_str());
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s",
                                           "Allow this page to use the device?");
  gtk_dialog_add_buttons(GTK_DIALOG(dialog), "_Deny", GTK_RESPONSE_REJECT, "_Allow",
                         GTK_RESPONSE_ACCEPT, nullptr);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_REJECT);
  auto* prompt = new MediaPrompt{GObjectPtr<WebKitPermissionRequest>::ref(request)};
  g_signal_connect(dialog, "response", G_CALLBACK(on_media_answer), prompt);
  gtk_widget_show(dialog);
}

namespace {

// Pinch gestures would magnify the page; magnification stays off.
gboolean on_event(GtkWidget*, GdkEvent* event, gpointer) noexcept {
  return gdk_event_get_event_type(event) == GDK_TOUCHPAD_PINCH ? TRUE : FALSE;
}

}  // namespace

Policies::Policies(WebKitWebView* view, NavigationHook on_navigation)
    : view_(view), on_navigation_(std::move(on_navigation)) {
  handlers_ = {
      g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), this),
      g_signal_connect(view, "create", G_CALLBACK(on_create), nullptr),
      g_signal_connect(view, "script-dialog", G_CALLBACK(on_script_dialog), nullptr),
      g_signal_connect(view, "run-file-chooser", G_CALLBACK(on_file_chooser), nullptr),
      g_signal_connect(view, "permission-request", G_CALLBACK(on_permission_request), this),
      g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), this),
      g_signal_connect(view, "event", G_CALLBACK(on_event), nullptr),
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
    g_signal_handler_disconnect(view_, id);
}

gboolean Policies::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                    WebKitPolicyDecisionType type, gpointer data) noexcept {
  auto* self = static_cast<Policies*>(data);
  try {
    switch (type) {
      case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION:
      case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION: {
        WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
            WEBKIT_NAVIGATION_POLICY_DECISION(decision));
        const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
        const bool refused = self->on_navigation_ && uri != nullptr &&
                             self->on_navigation_(uri) == desktop::NavigationDecision::Refuse;
        if (refused) {
          webkit_policy_decision_ignore(decision);
        } else {
          webkit_policy_decision_use(decision);
        }
        return TRUE;
      }
      case WEBKIT_POLICY_DECISION_TYPE_RESPONSE: {
        // What WebKit cannot show would become a download; the page stays as it is instead.
        auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
        if (webkit_response_policy_decision_is_mime_type_supported(response)) {
          webkit_policy_decision_use(decision);
        } else {
          log::debug("a response that cannot be shown was not loaded");
          webkit_policy_decision_ignore(decision);
        }
        return TRUE;
      }
      default:
        return FALSE;
    }
  } catch (const std::exception& e) {
    log::error(std::string("a navigation decision failed: ") + e.what());
    webkit_policy_decision_use(decision);
    return TRUE;
  } catch (...) {
    log::error("a navigation decision failed with an unknown exception");
    webkit_policy_decision_use(decision);
    return TRUE;
  }
}

std::string origin_of(const char* url) {
  if (url == nullptr)
    return "This page";
  // The same origin the shell's scheme answers allow; a page without one is named by its URL.
  std::string origin = window_origin(url);
  return origin == "null" ? std::string(url) : origin;
}

}  // namespace vantorel::gtk
