#include "desktop_gtk/certificate_chooser.hpp"

#include <atk/atk.h>

#include <utility>

#include "base/guarded.hpp"
#include "desktop/sign_in_words.hpp"
#include "desktop_gtk/token_certificates.hpp"
#include "desktop_gtk/user_data.hpp"

namespace vantorel::gtk {
namespace {

// The chooser's own answer besides the stock ones: the user wants to pick a file.
constexpr gint kResponseFromFile = 1;

// One open chooser, owned by its dialog's response handler: it goes with the dialog, and when the
// dialog goes unanswered (destroyed with its window, at quit) it answers `done` with nothing.
struct CertificateChooser {
  GtkWidget* dialog = nullptr;  // GTK's, as a toplevel; this goes when it is destroyed
  GtkWidget* list = nullptr;    // none when nothing is offered
  std::vector<desktop::ClientCertificate> offered;  // in the order of the list's rows
  std::function<void(std::optional<ChosenCertificate>)> done;

  // The file chooser while it is open; nothing else holds it.
  GObjectPtr<GtkFileChooserNative> file_chooser;
  gulong file_chooser_handler = 0;
  // The password dialog of the file `password_file` while it is open.
  GtkWidget* password_dialog = nullptr;
  GtkWidget* password_entry = nullptr;
  GtkWidget* password_error = nullptr;
  std::string password_file;

  CertificateChooser() = default;
  CertificateChooser(const CertificateChooser&) = delete;
  CertificateChooser& operator=(const CertificateChooser&) = delete;

  ~CertificateChooser() {
    // The dialogs opened from this one call back into it, so they go first.
    if (file_chooser) {
      disconnect_handler(file_chooser.get(), file_chooser_handler);
      gtk_native_dialog_destroy(GTK_NATIVE_DIALOG(file_chooser.get()));
    }
    if (GtkWidget* open = std::exchange(password_dialog, nullptr))
      gtk_widget_destroy(open);
    if (auto unanswered = std::exchange(done, nullptr))
      guarded("answering an unanswered certificate chooser", [&] { unanswered(std::nullopt); });
  }
};

// Destroys the chooser, and then gives the caller the answer, so that whatever the caller shows
// next does not sit under a chooser on its way out. `chooser` goes with its dialog (at once, or
// when the signal that called this returns), so nothing may touch it afterwards.
void answer_chooser(CertificateChooser* chooser, std::optional<ChosenCertificate> answer) {
  auto done = std::exchange(chooser->done, nullptr);
  gtk_widget_destroy(chooser->dialog);
  if (done)
    guarded("answering the certificate chooser", [&] { done(std::move(answer)); });
}

// A message over the chooser that leaves it open underneath.
void show_chooser_error(GtkWidget* parent, const char* primary, const std::string& detail) {
  GtkWidget* message = gtk_message_dialog_new(
      GTK_WINDOW(parent), GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
      GTK_MESSAGE_ERROR, GTK_BUTTONS_CLOSE, "%s", primary);
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(message), "%s", detail.c_str());
  g_signal_connect(message, "response", G_CALLBACK(gtk_widget_destroy), nullptr);
  gtk_widget_show(message);
}

GtkWidget* bold_chooser_label(const std::string& text) {
  GtkWidget* label = gtk_label_new(nullptr);
  const GCharPtr markup(g_markup_printf_escaped("<b>%s</b>", text.c_str()));
  gtk_label_set_markup(GTK_LABEL(label), markup.get());
  gtk_label_set_xalign(GTK_LABEL(label), 0);
  return label;
}

GtkWidget* wrapped_chooser_label(const std::string& text) {
  GtkWidget* label = gtk_label_new(text.c_str());
  gtk_label_set_xalign(GTK_LABEL(label), 0);
  gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
  gtk_label_set_max_width_chars(GTK_LABEL(label), 60);
  return label;
}

void sign_in_with_selected_certificate(CertificateChooser* chooser) {
  GtkListBoxRow* row = chooser->list != nullptr
                           ? gtk_list_box_get_selected_row(GTK_LIST_BOX(chooser->list))
                           : nullptr;
  const int index = row != nullptr ? gtk_list_box_row_get_index(row) : -1;
  if (index < 0 || static_cast<std::size_t>(index) >= chooser->offered.size())
    return;
  desktop::ClientCertificate description = chooser->offered[static_cast<std::size_t>(index)];
  auto loaded = load_token_certificate(description);
  if (!loaded) {
    show_chooser_error(chooser->dialog, "This certificate cannot be used", loaded.error().message);
    return;
  }
  answer_chooser(chooser, ChosenCertificate{std::move(description), std::move(loaded).value()});
}

void on_certificate_password_gone(GtkWidget*, gpointer data) noexcept {
  auto* chooser = static_cast<CertificateChooser*>(data);
  chooser->password_dialog = nullptr;
  chooser->password_entry = nullptr;
  chooser->password_error = nullptr;
}

void on_certificate_password(GtkDialog* dialog, gint response, gpointer data) noexcept {
  auto* chooser = static_cast<CertificateChooser*>(data);
  guarded("opening a certificate file", [&] {
    if (response != GTK_RESPONSE_ACCEPT) {
      gtk_widget_destroy(GTK_WIDGET(dialog));  // back to the chooser
      return;
    }
    const std::string password = gtk_entry_get_text(GTK_ENTRY(chooser->password_entry));
    auto loaded = load_certificate_file(chooser->password_file, password);
    if (loaded) {
      auto& [description, certificate] = loaded.value();
      answer_chooser(chooser, ChosenCertificate{std::move(description), std::move(certificate)});
      return;
    }
    if (loaded.error().message == kWrongCertificatePassword) {
      // Asked again, with the reason shown and given to screen readers with the entry.
      gtk_widget_show(chooser->password_error);
      atk_object_set_description(gtk_widget_get_accessible(chooser->password_entry),
                                 loaded.error().message.c_str());
      gtk_widget_grab_focus(chooser->password_entry);
      gtk_editable_select_region(GTK_EDITABLE(chooser->password_entry), 0, -1);
      return;
    }
    gtk_widget_destroy(GTK_WIDGET(dialog));
    show_chooser_error(chooser->dialog, "This file cannot be used", loaded.error().message);
  });
}

void ask_certificate_password(CertificateChooser* chooser, const std::string& path) {
  const GCharPtr name(g_filename_display_basename(path.c_str()));
  GtkWidget* dialog = gtk_dialog_new();
  gtk_window_set_title(GTK_WINDOW(dialog), "Certificate File Password");
  gtk_window_set_transient_for(GTK_WINDOW(dialog), GTK_WINDOW(chooser->dialog));
  gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
  gtk_window_set_destroy_with_parent(GTK_WINDOW(dialog), TRUE);
  gtk_window_set_resizable(GTK_WINDOW(dialog), FALSE);
  gtk_dialog_add_buttons(GTK_DIALOG(dialog), "_Cancel", GTK_RESPONSE_CANCEL, "_Sign In",
                         GTK_RESPONSE_ACCEPT, nullptr);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);

  GtkWidget* content = gtk_dialog_get_content_area(GTK_DIALOG(dialog));
  gtk_container_set_border_width(GTK_CONTAINER(content), 12);
  gtk_box_set_spacing(GTK_BOX(content), 12);
  gtk_box_pack_start(GTK_BOX(content),
                     bold_chooser_label(std::string("Password of \u201c") + name.get() + "\u201d"),
                     FALSE, FALSE, 0);
  GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
  GtkWidget* label = gtk_label_new_with_mnemonic("_Password");
  GtkWidget* entry = gtk_entry_new();
  gtk_entry_set_visibility(GTK_ENTRY(entry), FALSE);
  gtk_entry_set_input_purpose(GTK_ENTRY(entry), GTK_INPUT_PURPOSE_PASSWORD);
  gtk_entry_set_activates_default(GTK_ENTRY(entry), TRUE);
  gtk_label_set_mnemonic_widget(GTK_LABEL(label), entry);
  gtk_box_pack_start(GTK_BOX(row), label, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(row), entry, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(content), row, FALSE, FALSE, 0);
  // Shown only after a wrong password.
  GtkWidget* error = wrapped_chooser_label(std::string(kWrongCertificatePassword));
  gtk_style_context_add_class(gtk_widget_get_style_context(error), "error");
  gtk_widget_set_no_show_all(error, TRUE);
  gtk_box_pack_start(GTK_BOX(content), error, FALSE, FALSE, 0);
  gtk_widget_show_all(content);

  chooser->password_dialog = dialog;
  chooser->password_entry = entry;
  chooser->password_error = error;
  chooser->password_file = path;
  g_signal_connect(dialog, "response", G_CALLBACK(on_certificate_password), chooser);
  g_signal_connect(dialog, "destroy", G_CALLBACK(on_certificate_password_gone), chooser);
  gtk_widget_show(dialog);
}

// A file that needs no password is taken at once; one that needs one asks for it.
void open_certificate_file(CertificateChooser* chooser, const std::string& path) {
  auto loaded = load_certificate_file(path, "");
  if (loaded) {
    auto& [description, certificate] = loaded.value();
    answer_chooser(chooser, ChosenCertificate{std::move(description), std::move(certificate)});
  } else if (loaded.error().message == kWrongCertificatePassword) {
    ask_certificate_password(chooser, path);
  } else {
    show_chooser_error(chooser->dialog, "This file cannot be used", loaded.error().message);
  }
}

void on_certificate_file_chosen(GtkNativeDialog* native, gint response, gpointer data) noexcept {
  auto* chooser = static_cast<CertificateChooser*>(data);
  // The file chooser is done with: it goes once this returns (the signal holds it until then).
  const GObjectPtr<GtkFileChooserNative> done_with = std::exchange(chooser->file_chooser, {});
  chooser->file_chooser_handler = 0;
  if (response != GTK_RESPONSE_ACCEPT)
    return;
  const GCharPtr path(gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(native)));
  if (path != nullptr)
    guarded("opening a certificate file", [&] { open_certificate_file(chooser, path.get()); });
}

void pick_certificate_file(CertificateChooser* chooser) {
  if (chooser->file_chooser)
    return;
  auto native = GObjectPtr<GtkFileChooserNative>::adopt(
      gtk_file_chooser_native_new("Choose a Certificate File", GTK_WINDOW(chooser->dialog),
                                  GTK_FILE_CHOOSER_ACTION_OPEN, "_Open", "_Cancel"));
  GtkFileChooser* files = GTK_FILE_CHOOSER(native.get());
  gtk_file_chooser_set_local_only(files, TRUE);
  // GTK 3's patterns tell case apart; administrators' tools write either.
  GtkFileFilter* filter = gtk_file_filter_new();  // floating: the chooser sinks it
  gtk_file_filter_set_name(filter, "Certificate files (.p12, .pfx)");
  for (const char* pattern : {"*.p12", "*.pfx", "*.P12", "*.PFX"})
    gtk_file_filter_add_pattern(filter, pattern);
  gtk_file_chooser_add_filter(files, filter);
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(native.get()), TRUE);
  chooser->file_chooser_handler =
      g_signal_connect(native.get(), "response", G_CALLBACK(on_certificate_file_chosen), chooser);
  chooser->file_chooser = native;
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(native.get()));
}

void on_chooser_response(GtkDialog*, gint response, gpointer data) noexcept {
  auto* chooser = static_cast<CertificateChooser*>(data);
  guarded("answering the certificate chooser", [&] {
    if (response == kResponseFromFile) {
      pick_certificate_file(chooser);
    } else if (response == GTK_RESPONSE_ACCEPT) {
      sign_in_with_selected_certificate(chooser);
    } else {
      answer_chooser(chooser, std::nullopt);  // Cancel, Escape, the window's close button
    }
  });
}

void on_certificate_selected(GtkListBox*, GtkListBoxRow* row, gpointer data) noexcept {
  auto* chooser = static_cast<CertificateChooser*>(data);
  gtk_dialog_set_response_sensitive(GTK_DIALOG(chooser->dialog), GTK_RESPONSE_ACCEPT,
                                    row != nullptr);
}

void on_certificate_activated(GtkListBox* list, GtkListBoxRow* row, gpointer data) noexcept {
  auto* chooser = static_cast<CertificateChooser*>(data);
  gtk_list_box_select_row(list, row);
  guarded("signing in with a certificate", [&] { sign_in_with_selected_certificate(chooser); });
}

GtkWidget* certificate_row(const desktop::ClientCertificate& certificate) {
  GtkWidget* row = gtk_list_box_row_new();
  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  g_object_set(box, "margin", 6, nullptr);
  GtkWidget* name = bold_chooser_label(certificate.name);
  gtk_label_set_ellipsize(GTK_LABEL(name), PANGO_ELLIPSIZE_END);
  const std::string details_text = certificate_details(certificate);
  GtkWidget* details = gtk_label_new(details_text.c_str());
  gtk_label_set_xalign(GTK_LABEL(details), 0);
  gtk_label_set_ellipsize(GTK_LABEL(details), PANGO_ELLIPSIZE_END);
  gtk_style_context_add_class(gtk_widget_get_style_context(details), "dim-label");
  gtk_box_pack_start(GTK_BOX(box), name, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(box), details, FALSE, FALSE, 0);
  gtk_container_add(GTK_CONTAINER(row), box);
  // Two certificates may share a name; the whole subject tells them apart.
  gtk_widget_set_tooltip_text(row, certificate.subject.c_str());
  AtkObject* accessible = gtk_widget_get_accessible(row);
  atk_object_set_name(accessible,
                      (certificate.name + ", issued by " + certificate.issuer_name).c_str());
  atk_object_set_description(accessible, details_text.c_str());
  return row;
}

}  // namespace

std::string certificate_details(const desktop::ClientCertificate& certificate) {
  std::string details = "Issued by " + certificate.issuer_name + " \u00b7 expires " +
                        desktop::date_text(certificate.not_after);
  if (!certificate.token.empty())
    details += " \u00b7 on " + certificate.token;
  return details;
}

void choose_client_certificate(GtkWindow* parent, const desktop::SignInPeer& server,
                               std::vector<desktop::ClientCertificate> offered,
                               std::function<void(std::optional<ChosenCertificate>)> done) {
  const desktop::PromptWords words = desktop::certificate_chooser_words(server, !offered.empty());
  GtkWidget* dialog = gtk_dialog_new();
  gtk_window_set_title(GTK_WINDOW(dialog), words.title.c_str());
  if (parent != nullptr)
    gtk_window_set_transient_for(GTK_WINDOW(dialog), parent);
  gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
  // Goes with the window it asks for, answered with nothing.
  gtk_window_set_destroy_with_parent(GTK_WINDOW(dialog), TRUE);
  gtk_window_set_default_size(GTK_WINDOW(dialog), 460, -1);
  gtk_dialog_add_buttons(GTK_DIALOG(dialog), "From a _File\u2026", kResponseFromFile, "_Cancel",
                         GTK_RESPONSE_CANCEL, words.accept.c_str(), GTK_RESPONSE_ACCEPT, nullptr);

  GtkWidget* content = gtk_dialog_get_content_area(GTK_DIALOG(dialog));
  gtk_container_set_border_width(GTK_CONTAINER(content), 12);
  gtk_box_set_spacing(GTK_BOX(content), 12);
  gtk_box_pack_start(GTK_BOX(content), bold_chooser_label(words.heading), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(content), wrapped_chooser_label(words.body), FALSE, FALSE, 0);

  auto* chooser = new_user_data<CertificateChooser>();
  chooser->dialog = dialog;
  chooser->offered = std::move(offered);
  chooser->done = std::move(done);
  if (!chooser->offered.empty()) {
    GtkWidget* list = gtk_list_box_new();
    gtk_list_box_set_selection_mode(GTK_LIST_BOX(list), GTK_SELECTION_SINGLE);
    // A click selects and a double click (or Enter) signs in, so a stray click sends nothing.
    gtk_list_box_set_activate_on_single_click(GTK_LIST_BOX(list), FALSE);
    atk_object_set_name(gtk_widget_get_accessible(list), "Certificates");
    for (const auto& certificate : chooser->offered)
      gtk_container_add(GTK_CONTAINER(list), certificate_row(certificate));
    GtkWidget* scrolled = gtk_scrolled_window_new(nullptr, nullptr);
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scrolled), GTK_POLICY_NEVER,
                                   GTK_POLICY_AUTOMATIC);
    gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(scrolled), GTK_SHADOW_IN);
    gtk_scrolled_window_set_propagate_natural_height(GTK_SCROLLED_WINDOW(scrolled), TRUE);
    gtk_scrolled_window_set_max_content_height(GTK_SCROLLED_WINDOW(scrolled), 320);
    gtk_container_add(GTK_CONTAINER(scrolled), list);
    gtk_box_pack_start(GTK_BOX(content), scrolled, TRUE, TRUE, 0);
    chooser->list = list;
    g_signal_connect(list, "row-selected", G_CALLBACK(on_certificate_selected), chooser);
    g_signal_connect(list, "row-activated", G_CALLBACK(on_certificate_activated), chooser);
  }
  gtk_widget_show_all(content);

  g_signal_connect_data(
      dialog, "response", G_CALLBACK(on_chooser_response), chooser,
      [](gpointer data, GClosure*) { free_user_data<CertificateChooser>(data); }, GConnectFlags{});
  if (chooser->list != nullptr) {
    // The list is ordered best first, so the first is chosen unless the user says otherwise.
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
    GtkListBoxRow* first = gtk_list_box_get_row_at_index(GTK_LIST_BOX(chooser->list), 0);
    gtk_list_box_select_row(GTK_LIST_BOX(chooser->list), first);
    gtk_widget_grab_focus(GTK_WIDGET(first));
  } else {
    // Nothing to sign in with but a file.
    gtk_dialog_set_response_sensitive(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT, FALSE);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), kResponseFromFile);
  }
  gtk_widget_show(dialog);
}

}  // namespace vantorel::gtk
