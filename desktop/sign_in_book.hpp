// The count a web view keeps of the sign-ins its engine asks for, so that a wrong answer is asked
// for again only a few times and nothing loops: the engine itself asks again after every refused
// login or PIN, without end (a token's PIN asked a thousand times locks the token). It also says
// how the last load's sign-ins went, which names the failure when the load fails.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "desktop/load_failure.hpp"
#include "desktop/sign_in.hpp"

namespace vantorel::desktop {

class SignInBook {
 public:
  // Logins the user may type for one proxy, and PINs for one token, in a row.
  static constexpr int kTries = 3;

  // A proxy asks for a login; `retry` says the last one given was refused. How many logins the
  // user may still type, this one included; 0: give up, the proxy refused them all.
  int ask_proxy_login(const SignInPeer& proxy, bool retry);
  // The same for a token's PIN.
  int ask_pin(const std::string& token, bool retry);

  // How the asking ended, for the failure of the load that asked.
  void login_given_up(const SignInPeer& proxy, bool refused);
  void certificate_given(const SignInPeer& server);
  void certificate_not_given(const SignInPeer& server);
  // A page loaded: what earlier loads went through is forgotten.
  void page_loaded();

  // What the failure of a load to `server` (its host and port) is, seen from the sign-ins
  // asked for on the way; none when they do not explain it. `engine_says_cancelled`: the engine
  // reports the load as cancelled, which is what giving up a sign-in makes of it;
  // `tls_failure`: the secure connection failed.
  std::optional<LoadFailureKind> failure_kind(const SignInPeer& server, bool engine_says_cancelled,
                                              bool tls_failure) const;
  // The proxy whose login was given up, "host:port"; empty when none was.
  std::string given_up_proxy() const;

 private:
  std::map<SignInPeer, int> proxy_tries_;
  std::map<std::string, int> pin_tries_;
  std::optional<SignInPeer> gave_up_proxy_;
  bool proxy_refused_ = false;
  std::map<SignInPeer, bool> certificate_given_;  // per server: given, or asked and not given
};

}  // namespace vantorel::desktop
