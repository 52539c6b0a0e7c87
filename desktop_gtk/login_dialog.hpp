// The shell's own dialog for a secret the engine needs on the way to a page: a proxy's login (a
// user name and a password) or a token's PIN. Modal to the window; the words are the desktop
// core's (desktop/sign_in_words.hpp).
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <optional>
#include <string>

#include "desktop/sign_in_words.hpp"

namespace vantorel::gtk {

enum class LoginFields {
  UserAndPassword,  // a login; `remember` offers to keep it in the desktop's secret store
  SecretOnly,       // a PIN
};

struct LoginAnswer {
  std::string user;  // empty for SecretOnly
  std::string secret;
  bool remember = false;
};

struct LoginDialogOptions {
  desktop::PromptWords words;
  LoginFields fields = LoginFields::UserAndPassword;
  std::string secret_label = "_Password";
  // Offered only where the engine can keep the login (the desktop has a secret store).
  bool offer_remember = false;
  std::string user;  // filled in before: a login kept earlier
};

// Shows the dialog; `done` runs once with what the user typed, or with none when the user
// cancelled or the dialog went away unanswered (destroyed by the caller, because the engine no
// longer asks; the window closed; the application quit). Returns the dialog, which the toolkit
// owns until it is destroyed.
GtkWidget* ask_for_login(GtkWindow* parent, const LoginDialogOptions& options,
                         std::function<void(std::optional<LoginAnswer>)> done);

}  // namespace vantorel::gtk
