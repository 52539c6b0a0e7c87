// The client certificates a user may sign in with: those on the PKCS#11 tokens (smart cards, USB
// keys, software tokens) that p11-kit registers, and one in a PKCS#12 file the user picks. Each is
// described as the chooser shows it and loaded as the GTlsCertificate the engine answers with.
#pragma once

#include <gio/gio.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.hpp"
#include "desktop/sign_in.hpp"
#include "desktop_gtk/gobject_ptr.hpp"

namespace vantorel::gtk {

// Every end-entity certificate on the tokens p11-kit knows, in the order of the tokens. Tokens of
// a trust module (p11-kit's "System Trust" and the like) hold the authorities the machine trusts,
// not the user's certificates, and are not read at all; a certificate of an authority on any other
// token is left out too. A certificate's key is not looked up: private keys are hidden until the
// user logs in to the token, so the key URI names the object that has the certificate's CKA_ID.
// Runs on the main thread; after the first call, which loads the token modules, it takes a few
// milliseconds.
std::vector<desktop::ClientCertificate> token_certificates();

// The certificate of a token with its private key, as the engine takes it. Loading reads the
// certificate only; the token asks for its PIN later, when the key is used in the handshake.
Result<GObjectPtr<GTlsCertificate>> load_token_certificate(
    const desktop::ClientCertificate& certificate);

// The text of the error load_certificate_file returns for a wrong password, which the chooser
// tells apart from an unusable file by it.
inline constexpr std::string_view kWrongCertificatePassword = "The password is not right.";

// The certificate and private key of a PKCS#12 file (.p12, .pfx), described, with an empty token
// and URIs. A file that needs no password opens whatever the password. Fails with
// kWrongCertificatePassword when the password does not open the file, and with "The file NAME
// holds no certificate Vantorel can use." when the file cannot be read or is no PKCS#12 file
// with a certificate and its key.
Result<std::pair<desktop::ClientCertificate, GObjectPtr<GTlsCertificate>>> load_certificate_file(
    const std::string& path, const std::string& password);

// The PKCS#11 URI of the private key that belongs to a certificate: the certificate's URI (as
// GnuTLS writes it, with its token and CKA_ID) with type=private instead of type=cert. The
// certificate's label is dropped when it has an ID, since a key's label need not match its
// certificate's. Empty when `certificate_uri` is no PKCS#11 URI.
std::string private_key_uri(std::string_view certificate_uri);

}  // namespace vantorel::gtk
