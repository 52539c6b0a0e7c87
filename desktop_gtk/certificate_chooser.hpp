// The shell's chooser of a client certificate, shown when a server asks who the user is: the
// certificates on the computer's tokens that fit, and a certificate file the user picks instead.
#pragma once

#include <gio/gio.h>
#include <gtk/gtk.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "desktop/sign_in.hpp"
#include "desktop_gtk/gobject_ptr.hpp"

namespace vantorel::gtk {

struct ChosenCertificate {
  desktop::ClientCertificate description;
  GObjectPtr<GTlsCertificate> certificate;  // with its private key (or the token's URI of it)
};

// Asks, in a dialog modal to `parent` (which may be null), which certificate to sign in to
// `server` with. `offered` are the token certificates to list, in their order; the user may also
// pick a PKCS#12 file. `done` is called exactly once, on the main thread: with the chosen
// certificate, loaded, or with nothing when the user cancels or the dialog is destroyed
// unanswered (the application quits). A certificate that fails to load is reported and the
// chooser stays open.
void choose_client_certificate(GtkWindow* parent, const desktop::SignInPeer& server,
                               std::vector<desktop::ClientCertificate> offered,
                               std::function<void(std::optional<ChosenCertificate>)> done);

// The dim line under a certificate's name: "Issued by ISSUER · expires YYYY-MM-DD" (UTC), and
// " · on TOKEN" for a certificate on a token.
std::string certificate_details(const desktop::ClientCertificate& certificate);

}  // namespace vantorel::gtk
