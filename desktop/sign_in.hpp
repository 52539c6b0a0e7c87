// What the engine asks the user for on the way to a page, besides the page's own login forms: a
// login for the proxy the panel is reached through, a certificate that says who the user is to a
// server that asks for one (mutual TLS), and the PIN of the token that certificate is on. The
// desktop reads each question off its engine into these values, asks the user in dialogs of the
// shell's own with the words `sign_in_words.hpp` gives, and counts the tries with `SignInBook`.
#pragma once

#include <cstdint>
#include <string>

namespace vantorel::desktop {

// A certificate the user may sign in with, as the chooser shows it. `certificate_uri` and
// `key_uri` name a token's objects (RFC 7512 PKCS#11 URIs); both are empty for a certificate read
// from a file the user picked, which the chooser loads itself.
struct ClientCertificate {
  std::string subject;  // the subject's distinguished name, "CN=…,O=…"
  std::string name;     // what the chooser shows first: the subject's common name, else `subject`
  std::string issuer;   // the issuer's distinguished name
  std::string issuer_name;      // the issuer's common name, else `issuer`
  std::int64_t not_before = 0;  // seconds since 1970, UTC
  std::int64_t not_after = 0;
  std::string token;  // the label of the token that holds it; empty for a file
  std::string certificate_uri;
  std::string key_uri;
  bool operator==(const ClientCertificate&) const = default;
};

// Where the engine is going when it asks: the proxy's or the server's host and port.
struct SignInPeer {
  std::string host;
  int port = 0;
  bool operator==(const SignInPeer&) const = default;
  auto operator<=>(const SignInPeer&) const = default;
};

// What the token said about its PIN when it asked for it.
struct PinState {
  bool retry = false;      // the PIN given before was wrong
  bool few_tries = false;  // only a few tries are left before the token locks
  bool final_try = false;  // this is the last try before it locks
};

}  // namespace vantorel::desktop
