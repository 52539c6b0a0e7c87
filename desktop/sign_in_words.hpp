// What the shell's sign-in dialogs say: the login a proxy asks for, the PIN of a token, the
// chooser of a client certificate. Every desktop shows the same words; the engine's own strings
// (a realm, a token's description) are shown only as the data they are.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/sign_in.hpp"

namespace vantorel::desktop {

struct PromptWords {
  std::string title;    // the dialog window's title
  std::string heading;  // what is asked, and who asks
  std::string body;     // why, and what a wrong answer before means
  std::string accept;   // the default button, with its mnemonic
};

// A proxy asks for a login. `realm` is the proxy's own word for what it guards (may be empty);
// `tries_left` counts this one; `retry` says the login given before was not accepted.
PromptWords proxy_login_words(const SignInPeer& proxy, std::string_view realm, int tries_left,
                              bool retry);

// A token asks for its PIN to sign in to `server` with the certificate on it.
PromptWords pin_words(std::string_view token, const SignInPeer& server, const PinState& state);

// The server asks who the user is; `offered` says whether any certificate fits.
PromptWords certificate_chooser_words(const SignInPeer& server, bool offered);

// The label of a token from the engine's description of it, " label (pkcs11:…)": the label
// alone, or the whole text trimmed when it has no such form.
std::string token_label(std::string_view description);

// "host:port".
std::string peer_text(const SignInPeer& peer);

// "YYYY-MM-DD" of a time in seconds since 1970, UTC.
std::string date_text(std::int64_t seconds);

// The certificates the chooser offers: those valid at `now` (seconds since 1970) and, when the
// server named the authorities it accepts (their distinguished names; none named accepts any),
// issued by one of them; ordered by name, then by the latest expiry.
std::vector<ClientCertificate> fitting_certificates(std::vector<ClientCertificate> certificates,
                                                    const std::vector<std::string>& accepted,
                                                    std::int64_t now);

}  // namespace vantorel::desktop
