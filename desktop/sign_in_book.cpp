/*
 * Counts login and PIN asks per proxy and per token, and keeps how the last sign-ins ended so that
 * a failed load can be explained. The ask methods only count; the outcome has to be recorded
 * separately, before failure_kind is called. A loaded page clears the outcomes but not the counts.
 */
#include "desktop/sign_in_book.hpp"

#include "desktop/sign_in_words.hpp"

namespace vantorel::desktop {
namespace {

// A first ask starts the count again: the last login was accepted, or the last load gave up.
template <class Key>
int ask(std::map<Key, int>& tries, const Key& key, bool retry) {
  int& asked = tries[key];
  // A key not seen before starts at 0, so even a retry counts as 1. With kTries at 3, one first
  // ask and three retries return 3, 2, 1 and 0.
  asked = retry ? asked + 1 : 1;
  return asked > SignInBook::kTries ? 0 : SignInBook::kTries - asked + 1;
}

}  // namespace

int SignInBook::ask_proxy_login(const SignInPeer& proxy, bool retry) {
  return ask(proxy_tries_, proxy, retry);
}

int SignInBook::ask_pin(const std::string& token, bool retry) {
  return ask(pin_tries_, token, retry);
}

void SignInBook::login_given_up(const SignInPeer& proxy, bool refused) {
  gave_up_proxy_ = proxy;
  proxy_refused_ = refused;
  // The next ask for this proxy starts at a full count, even when it comes as a retry.
  proxy_tries_.erase(proxy);
}

void SignInBook::certificate_given(const SignInPeer& server) {
  certificate_given_[server] = true;
}

void SignInBook::certificate_not_given(const SignInPeer& server) {
  certificate_given_[server] = false;
}

void SignInBook::page_loaded() {
  gave_up_proxy_.reset();
  certificate_given_.clear();
}

std::optional<LoadFailureKind> SignInBook::failure_kind(const SignInPeer& server,
                                                        bool engine_says_cancelled,
                                                        bool tls_failure) const {
  if (gave_up_proxy_ && engine_says_cancelled)
    return proxy_refused_ ? LoadFailureKind::ProxyLoginRefused : LoadFailureKind::ProxyLoginMissing;
  const auto certificate = certificate_given_.find(server);
  if (certificate == certificate_given_.end())
    return std::nullopt;
  // A cancelled load after a certificate was given matches neither test and stays unexplained.
  if (!certificate->second && (engine_says_cancelled || tls_failure))
    return LoadFailureKind::ClientCertificateMissing;
  if (certificate->second && tls_failure)
    return LoadFailureKind::ClientCertificateRefused;
  return std::nullopt;
}

std::string SignInBook::given_up_proxy() const {
  return gave_up_proxy_ ? peer_text(*gave_up_proxy_) : std::string();
}

}  // namespace vantorel::desktop
