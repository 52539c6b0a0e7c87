// The sign-ins a web view's engine asks for on the way to a page, answered in the shell's own
// dialogs: a proxy's login, a client certificate and its token's PIN. The engine's own dialog
// would name neither the proxy nor the panel, offers no certificate, and asks for a refused PIN
// again by itself without end; here each is asked a few times at most (desktop::SignInBook) and
// then given up, which the failure page then explains. A server's own HTTP login is left to the
// engine's dialog.
#pragma once

#include <webkit2/webkit2.h>

#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "desktop/sign_in.hpp"
#include "desktop/sign_in_book.hpp"
#include "desktop_gtk/certificate_chooser.hpp"
#include "desktop_gtk/gobject_ptr.hpp"
#include "desktop_gtk/login_dialog.hpp"
#include "desktop_gtk/web_context.hpp"

namespace vantorel::gtk {

class SignIn {
 public:
  // `contexts`: they say which proxy the view's pages go through, which asking a server the
  // names of the authorities it accepts goes through too. They outlive this.
  SignIn(WebKitWebView* view, WebContexts& contexts);
  ~SignIn();
  SignIn(const SignIn&) = delete;
  SignIn& operator=(const SignIn&) = delete;
  SignIn(SignIn&&) = delete;
  SignIn& operator=(SignIn&&) = delete;

  // How the sign-ins of the loads so far ended, for naming a failed load.
  const desktop::SignInBook& book() const { return book_; }
  // A page loaded: what earlier loads went through no longer explains a failure.
  void page_loaded() { book_.page_loaded(); }
  // The server refused the certificate it was given: the user chooses again next time.
  void certificate_refused(const desktop::SignInPeer& server) { certificates_.erase(server); }

 private:
  struct Pending;

  static gboolean on_authenticate(WebKitWebView* view, WebKitAuthenticationRequest* request,
                                  gpointer data) noexcept;
  void ask_proxy_login(WebKitAuthenticationRequest* request, const desktop::SignInPeer& proxy);
  void ask_certificate(WebKitAuthenticationRequest* request, const desktop::SignInPeer& server);
  void ask_pin(WebKitAuthenticationRequest* request, const desktop::SignInPeer& server);
  // What the user answered in a dialog: carried out if the engine still waits for it.
  void answer_proxy_login(Pending* pending, const desktop::SignInPeer& proxy, bool retry,
                          std::optional<LoginAnswer> login);
  void answer_certificate(Pending* pending, const desktop::SignInPeer& server,
                          std::optional<ChosenCertificate> chosen);
  void answer_pin(Pending* pending, const desktop::SignInPeer& server,
                  std::optional<LoginAnswer> pin);
  // Keeps the request until it is answered, and closes the dialog if the engine stops asking.
  Pending* pend(WebKitAuthenticationRequest* request);
  // The answer to a question has come: the question, handed back, when the engine still waits
  // for its answer; none when it does not, or the web view is going.
  std::unique_ptr<Pending> settle(Pending* pending);

  WebKitWebView* view_;
  WebContexts& contexts_;
  GObjectPtr<GCancellable> probes_;  // the servers asked now which authorities they accept
  gulong handler_ = 0;
  desktop::SignInBook book_;
  // The certificate each server was given, for the rest of the run: it is not asked again.
  std::map<desktop::SignInPeer, GObjectPtr<GTlsCertificate>> certificates_;
  std::vector<std::unique_ptr<Pending>> pending_;  // the questions dialogs show now
  // Held by this alone: the dialogs' answers hold it weakly, and find it gone with this.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace vantorel::gtk
