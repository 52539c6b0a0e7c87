#include "desktop_gtk/file_choosers.hpp"

#include <gtk/gtk.h>

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "base/guarded.hpp"
#include "desktop_gtk/toplevel.hpp"
#include "desktop_gtk/user_data.hpp"

namespace vantorel::gtk {
namespace {

// The request a chooser answers. It belongs to the chooser's response handler and goes with the
// chooser, answered or not (an unanswered request is cancelled by the engine when it goes).
struct FileChoice {
  GObjectPtr<WebKitFileChooserRequest> request;
  std::function<void()> done;  // lets go of the chooser
};

void on_file_choice(GtkNativeDialog* dialog, gint response, gpointer data) noexcept {
  auto* choice = static_cast<FileChoice*>(data);
  // The chooser goes once this returns; the signal holds it until then.
  auto done = std::exchange(choice->done, nullptr);
  if (response != GTK_RESPONSE_ACCEPT) {
    webkit_file_chooser_request_cancel(choice->request.get());
    if (done)
      done();
    return;
  }
  GSList* files = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(dialog));
  std::vector<const gchar*> paths;
  for (GSList* f = files; f != nullptr; f = f->next)
    paths.push_back(static_cast<gchar*>(f->data));
  paths.push_back(nullptr);
  webkit_file_chooser_request_select_files(choice->request.get(), paths.data());
  g_slist_free_full(files, g_free);
  if (done)
    done();
}

// A file input opens the desktop's file chooser, modal to the window. Multiple selection
// follows the element. Any file can be chosen: the element's accepted types are offered first,
// as the chosen filter, and every file beside them. (WebKitGTK does not tell whether an element
// asks for directories, so the chooser always picks files.)
GObjectPtr<GtkFileChooserNative> show_file_chooser(WebKitWebView* view,
                                                   WebKitFileChooserRequest* request,
                                                   std::function<void()> done) {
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
  auto* choice = new_user_data<FileChoice>(
      FileChoice{GObjectPtr<WebKitFileChooserRequest>::ref(request), std::move(done)});
  g_signal_connect_data(
      dialog.get(), "response", G_CALLBACK(on_file_choice), choice,
      [](gpointer data, GClosure*) { free_user_data<FileChoice>(data); }, GConnectFlags{});
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog.get()));
  return dialog;
}

}  // namespace

FileChoosers::FileChoosers(WebKitWebView* view)
    : view_(view), handler_(g_signal_connect(view, "run-file-chooser", G_CALLBACK(on_run), this)) {}

FileChoosers::~FileChoosers() {
  disconnect_handler(view_, handler_);
  // A chooser still open goes with the view; its request with it.
  close();
}

void FileChoosers::close() {
  // Destroyed through the chooser, which owns the dialog it shows (destroying that dialog from
  // outside would leave the chooser holding a dead widget).
  for (auto& [id, chooser] : std::exchange(choosers_, {}))
    gtk_native_dialog_destroy(GTK_NATIVE_DIALOG(chooser.get()));
}

gboolean FileChoosers::on_run(WebKitWebView* view, WebKitFileChooserRequest* request,
                              gpointer data) noexcept {
  auto* self = static_cast<FileChoosers*>(data);
  // The page must hear an answer even when the chooser cannot be shown.
  if (!guarded("showing a file chooser", [&] {
        const std::uint64_t id = ++self->last_chooser_;
        self->choosers_.emplace(
            id, show_file_chooser(view, request, [self, id] { self->choosers_.erase(id); }));
      })) {
    webkit_file_chooser_request_cancel(request);
  }
  return TRUE;
}

}  // namespace vantorel::gtk
