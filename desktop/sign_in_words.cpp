/*
 * Builds the texts of the sign-in dialogs and prepares what they show: token labels, dates and the
 * list of certificates to choose from. The functions keep no state, so each result follows from
 * its arguments alone. The certificate filter compares authority names in a normalised form that
 * is used for matching only and never returned.
 */
#include "desktop/sign_in_words.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <ctime>
#include <utility>

#include "base/trimmed.hpp"

namespace vantorel::desktop {
namespace {

// Distinguished names compare without the spaces writers put after separators, and without
// case: "CN=Corp CA, O=Corp" and "cn=Corp CA,O=Corp" name the same authority.
std::string comparable_name(std::string_view name) {
  std::string out;
  bool after_separator = false;
  for (const char c : name) {
    // A skipped space leaves after_separator set, so a whole run of spaces goes: "CN=A,  O=B"
    // becomes "cn=a,o=b". Spaces inside a value or before a separator stay and still make names
    // differ.
    if (after_separator && c == ' ')
      continue;
    after_separator = c == ',' || c == '+';
    out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return out;
}

}  // namespace

std::string peer_text(const SignInPeer& peer) {
  return peer.host + ":" + std::to_string(peer.port);
}

PromptWords proxy_login_words(const SignInPeer& proxy, std::string_view realm, int tries_left,
                              bool retry) {
  PromptWords words;
  words.title = "Proxy Login";
  words.heading = "The proxy " + peer_text(proxy) + " asks for a login";
  words.body = "Vantorel reaches the panel through this proxy.";
  const std::string said = trimmed(realm);
  if (!said.empty())
    words.body += " The proxy says: \u201c" + said + "\u201d.";
  // tries_left matters only on a retry; a first ask says nothing of a limit. It counts the ask now
  // shown, so 1 means that no other follows.
  if (retry) {
    words.body += "\n\nThe proxy did not accept that login.";
    words.body += tries_left == 1 ? " This is the last try."
                                  : " " + std::to_string(tries_left) + " tries are left.";
  }
  words.accept = "_Log In";
  return words;
}

PromptWords pin_words(std::string_view token, const SignInPeer& server, const PinState& state) {
  PromptWords words;
  words.title = "Token PIN";
  words.heading = "Enter the PIN of \u201c" + std::string(token) + "\u201d";
  words.body = "The server " + peer_text(server) +
               " asks for the certificate on this token to say who you are.";
  if (state.retry)
    words.body += "\n\nThat PIN was not accepted.";
  // The last try is tested first because a token may report both states; only the stronger warning
  // is then shown.
  if (state.final_try) {
    words.body += "\n\nThis is the last try: a wrong PIN now locks the token.";
  } else if (state.few_tries) {
    words.body += "\n\nOnly a few tries are left before the token locks.";
  }
  words.accept = "_Unlock";
  return words;
}

PromptWords certificate_chooser_words(const SignInPeer& server, bool offered) {
  PromptWords words;
  words.title = "Choose a Certificate";
  words.heading = "The server " + peer_text(server) + " asks who you are";
  words.body = offered ? "Choose the certificate to sign in with. Your administrator can tell you "
                         "which one."
                       : "No certificate on this computer fits. Choose a certificate file your "
                         "administrator gave you, or cancel.";
  words.accept = "_Sign In";
  return words;
}

std::string token_label(std::string_view description) {
  std::string text = trimmed(description);
  // Searched from the end, so a label that itself contains " (pkcs11:" loses only the last such
  // part. "My Card (pkcs11:x)" gives "My Card". An empty text finds nothing, which keeps back()
  // from being called on it.
  const auto open = text.rfind(" (pkcs11:");
  if (open != std::string::npos && text.back() == ')')
    return trimmed(std::string_view(text).substr(0, open));
  return text;
}

std::string date_text(std::int64_t seconds) {
  const std::time_t time = static_cast<std::time_t>(seconds);
  std::tm parts{};
  // A time that the calendar fields cannot hold gives "?" instead of a date.
  if (gmtime_r(&time, &parts) == nullptr)
    return "?";
  std::array<char, 16> text{};
  std::strftime(text.data(), text.size(), "%Y-%m-%d", &parts);
  return text.data();
}

std::vector<ClientCertificate> fitting_certificates(std::vector<ClientCertificate> certificates,
                                                    const std::vector<std::string>& accepted,
                                                    std::int64_t now) {
  std::vector<std::string> authorities;
  authorities.reserve(accepted.size());
  // Normalised once here, as the list is searched again for each certificate.
  for (const auto& name : accepted)
    authorities.push_back(comparable_name(name));
  std::erase_if(certificates, [&](const ClientCertificate& c) {
    // Both ends count as valid: a certificate whose not_after equals `now` is still offered.
    if (now < c.not_before || now > c.not_after)
      return true;
    return !authorities.empty() && std::find(authorities.begin(), authorities.end(),
                                             comparable_name(c.issuer)) == authorities.end();
  });
  // Names compare byte by byte, so upper case sorts before lower case. Of two certificates named
  // "Ann" that expire at 100 and 200, the one with 200 comes first; equal name and expiry keep the
  // order they were given in.
  std::stable_sort(certificates.begin(), certificates.end(),
                   [](const ClientCertificate& a, const ClientCertificate& b) {
                     if (a.name != b.name)
                       return a.name < b.name;
                     return a.not_after > b.not_after;
                   });
  return certificates;
}

}  // namespace vantorel::desktop
