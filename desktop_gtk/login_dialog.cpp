/*
 * Shows a modal login dialog and hands the entered login, or nullopt, to a callback. ask_for_login
 * builds the widgets, shows them and returns without waiting; the answer comes later, from
 * on_response. The two share a PendingLogin that belongs to the response handler's closure, and
 * whichever comes first, a response or the release of that closure, makes the single call. The
 * entries it points to belong to the dialog, so they are read only while a response is being
 * handled.
 */
#include "desktop_gtk/login_dialog.hpp"

#include <utility>

#include "base/guarded.hpp"
#include "desktop_gtk/user_data.hpp"

namespace vantorel::gtk {
namespace {

// What the dialog's response handler owns: the answer's destination, called once, and the
// fields to read. It goes with the handler, so a dialog destroyed unanswered still answers.
struct PendingLogin {
  std::function<void(std::optional<LoginAnswer>)> done;
  GtkEntry* user = nullptr;
  GtkEntry* secret = nullptr;
  GtkToggleButton* remember = nullptr;

  void answer(std::optional<LoginAnswer> login) {
    // The exchange empties done before the call is made, so a later answer, such as the
    // destructor's after a response, finds nothing left to call.
    if (auto call = std::exchange(done, nullptr))
      guarded("answering a login", [&] { call(std::move(login)); });
  }
  ~PendingLogin() { answer(std::nullopt); }
  // The signal handler holds this object's address, and a copy would bring a second destructor
  // that answers.
  PendingLogin(const PendingLogin&) = delete;
  PendingLogin& operator=(const PendingLogin&) = delete;
  PendingLogin(PendingLogin&&) = delete;
  PendingLogin& operator=(PendingLogin&&) = delete;
  explicit PendingLogin(std::function<void(std::optional<LoginAnswer>)> d) : done(std::move(d)) {}
};

void on_response(GtkDialog* dialog, gint response, gpointer data) noexcept {
  auto* pending = static_cast<PendingLogin*>(data);
  // Closing the window or pressing Escape gives other response codes, which count as no login,
  // just like Cancel.
  if (response == GTK_RESPONSE_ACCEPT) {
    LoginAnswer login;
    // user is null when only a secret was asked for; login.user then keeps its initial value.
    if (pending->user != nullptr)
      login.user = gtk_entry_get_text(pending->user);
    login.secret = gtk_entry_get_text(pending->secret);
    login.remember =
        pending->remember != nullptr && gtk_toggle_button_get_active(pending->remember) == TRUE;
    pending->answer(std::move(login));
  } else {
    pending->answer(std::nullopt);
  }
  // This has to come last: it takes down the entries read above and drops the handler that owns
  // pending.
  gtk_widget_destroy(GTK_WIDGET(dialog));
}

// A label that names the entry beside it, for the keyboard (its mnemonic) and screen readers.
GtkEntry* add_field(GtkGrid* grid, int row, const std::string& label_text, bool secret) {
  GtkWidget* label = gtk_label_new_with_mnemonic(label_text.c_str());
  gtk_label_set_xalign(GTK_LABEL(label), 1.0F);
  GtkWidget* entry = gtk_entry_new();
  // Enter in a field then triggers the default response, which ask_for_login sets to accept.
  gtk_entry_set_activates_default(GTK_ENTRY(entry), TRUE);
  gtk_widget_set_hexpand(entry, TRUE);
  if (secret) {
    gtk_entry_set_visibility(GTK_ENTRY(entry), FALSE);
    gtk_entry_set_input_purpose(GTK_ENTRY(entry), GTK_INPUT_PURPOSE_PASSWORD);
  }
  gtk_label_set_mnemonic_widget(GTK_LABEL(label), entry);
  gtk_grid_attach(grid, label, 0, row, 1, 1);
  gtk_grid_attach(grid, entry, 1, row, 1, 1);
  return GTK_ENTRY(entry);
}

}  // namespace

GtkWidget* ask_for_login(GtkWindow* parent, const LoginDialogOptions& options,
                         std::function<void(std::optional<LoginAnswer>)> done) {
  const desktop::PromptWords& words = options.words;
  GtkWidget* dialog = gtk_dialog_new_with_buttons(
      words.title.c_str(), parent,
      static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT), "_Cancel",
      GTK_RESPONSE_CANCEL, words.accept.c_str(), GTK_RESPONSE_ACCEPT, nullptr);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
  gtk_window_set_resizable(GTK_WINDOW(dialog), FALSE);

  GtkWidget* content = gtk_dialog_get_content_area(GTK_DIALOG(dialog));
  gtk_container_set_border_width(GTK_CONTAINER(content), 12);
  gtk_box_set_spacing(GTK_BOX(content), 12);

  GtkWidget* heading = gtk_label_new(nullptr);
  // The heading is plain text inside markup, so it is escaped: an unescaped "A & B" would not
  // parse. The body below is set as plain text and needs no escaping.
  gchar* markup = g_markup_printf_escaped("<b>%s</b>", words.heading.c_str());
  gtk_label_set_markup(GTK_LABEL(heading), markup);
  g_free(markup);
  gtk_label_set_xalign(GTK_LABEL(heading), 0.0F);
  gtk_label_set_line_wrap(GTK_LABEL(heading), TRUE);
  gtk_label_set_max_width_chars(GTK_LABEL(heading), 50);
  gtk_box_pack_start(GTK_BOX(content), heading, FALSE, FALSE, 0);

  GtkWidget* body = gtk_label_new(words.body.c_str());
  gtk_label_set_xalign(GTK_LABEL(body), 0.0F);
  gtk_label_set_line_wrap(GTK_LABEL(body), TRUE);
  gtk_label_set_max_width_chars(GTK_LABEL(body), 50);
  gtk_box_pack_start(GTK_BOX(content), body, FALSE, FALSE, 0);

  GtkWidget* grid = gtk_grid_new();
  gtk_grid_set_row_spacing(GTK_GRID(grid), 6);
  gtk_grid_set_column_spacing(GTK_GRID(grid), 12);
  gtk_box_pack_start(GTK_BOX(content), grid, FALSE, FALSE, 0);

  // Nothing owns this object until the signal is connected below, and its fields must be filled in
  // before a response can read them.
  auto* pending = new_user_data<PendingLogin>(std::move(done));
  // Counts the fields actually added: with a user name, the secret is in row 1 and the check box
  // in row 2; without one, they move up to rows 0 and 1.
  int row = 0;
  if (options.fields == LoginFields::UserAndPassword) {
    pending->user = add_field(GTK_GRID(grid), row++, "_User name", false);
    gtk_entry_set_text(pending->user, options.user.c_str());
  }
  pending->secret = add_field(GTK_GRID(grid), row++, options.secret_label, true);
  if (options.offer_remember) {
    GtkWidget* remember = gtk_check_button_new_with_mnemonic("_Remember this login in the keyring");
    gtk_grid_attach(GTK_GRID(grid), remember, 1, row, 1, 1);
    pending->remember = GTK_TOGGLE_BUTTON(remember);
  }
  // Screen readers say the heading with the dialog's title, and the body as its description.
  AtkObject* accessible = gtk_widget_get_accessible(dialog);
  atk_object_set_description(accessible, (words.heading + ". " + words.body).c_str());

  // The closure's notify runs when the handler goes, also when the dialog is destroyed along with
  // its parent. It frees pending, whose destructor gives the nullopt answer if no response came.
  g_signal_connect_data(
      dialog, "response", G_CALLBACK(on_response), pending,
      [](gpointer data, GClosure*) { free_user_data<PendingLogin>(data); }, GConnectFlags{});
  gtk_widget_show_all(dialog);
  // The first field to fill takes the keyboard: the user name unless it is known already.
  GtkEntry* first =
      pending->user != nullptr && options.user.empty() ? pending->user : pending->secret;
  gtk_widget_grab_focus(GTK_WIDGET(first));
  // GTK owns the dialog, and on_response destroys it, so the returned pointer must not be used
  // after an answer unless the caller holds a reference.
  return dialog;
}

}  // namespace vantorel::gtk
