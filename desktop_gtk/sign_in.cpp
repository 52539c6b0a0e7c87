/*
 * Answers the web view's "authenticate" signal for client certificates, token PINs and proxy
 * logins, and leaves a server's own login to the engine. on_authenticate sends a request to one of
 * the ask methods, which either answers it at once or keeps it as a Pending and opens a dialog.
 * The dialog's callback leads to the matching answer method, which takes the Pending back through
 * settle before it authenticates or cancels. The try counts in book_ and the choices in
 * certificates_ carry over from one request to the next. Callbacks can come late, so the dialog
 * callbacks hold a weak reference to alive_, and settle returns null for a request that needs no
 * answer any more.
 */
#include "desktop_gtk/sign_in.hpp"

#include <gio/gio.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <utility>

#include "base/guarded.hpp"
#include "base/log.hpp"
#include "desktop/sign_in_words.hpp"
#include "desktop_gtk/accepted_authorities.hpp"
#include "desktop_gtk/certificate_chooser.hpp"
#include "desktop_gtk/login_dialog.hpp"
#include "desktop_gtk/token_certificates.hpp"
#include "desktop_gtk/toplevel.hpp"

namespace vantorel::gtk {
namespace {

desktop::SignInPeer peer_of(WebKitAuthenticationRequest* request) {
  const char* host = webkit_authentication_request_get_host(request);
  return {host != nullptr ? host : "",
          static_cast<int>(webkit_authentication_request_get_port(request))};
}

// Whether the session has a secret store the engine can keep a login in (the Secret Service,
// which a keyring daemon offers, running or started on demand). Asked of the session bus when a
// proxy asks for a login, briefly: without an answer the box to remember is not offered.
bool secret_store_available() {
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);  // caller owns
  if (bus == nullptr)
    return false;
  bool available = false;
  // The first question finds a store that is running, the second one that the bus could start. The
  // second is put only when the first gave no yes. Each call blocks for at most 500 milliseconds,
  // so the two together hold up the caller for about a second at worst.
  for (const char* method : {"NameHasOwner", "ListActivatableNames"}) {
    const bool has_owner = g_str_equal(method, "NameHasOwner");
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", method,
        has_owner ? g_variant_new("(s)", "org.freedesktop.secrets") : nullptr, nullptr,
        G_DBUS_CALL_FLAGS_NONE, 500, nullptr, nullptr);  // caller owns
    // An error or a timeout counts as "not found" for this question only; the loop still goes on
    // to the next one.
    if (reply == nullptr)
      continue;
    if (has_owner) {
      // g_variant_get writes a gboolean, which is an int, for "b"; a C++ bool here would be
      // overrun.
      gboolean owned = FALSE;
      g_variant_get(reply, "(b)", &owned);
      available = owned == TRUE;
    } else {
      GVariantIter* names = nullptr;
      // "as" allocates an iterator that must be freed, while "&s" lends strings that belong to the
      // reply. The reply may therefore be released only after the loop.
      g_variant_get(reply, "(as)", &names);
      const char* name = nullptr;
      while (g_variant_iter_next(names, "&s", &name))
        available = available || g_str_equal(name, "org.freedesktop.secrets");
      g_variant_iter_free(names);
    }
    g_variant_unref(reply);
    if (available)
      break;
  }
  g_object_unref(bus);
  return available;
}

desktop::PinState pin_state(WebKitAuthenticationRequest* request) {
  const GTlsPasswordFlags flags = webkit_authentication_request_get_certificate_pin_flags(request);
  return {(flags & G_TLS_PASSWORD_RETRY) != 0, (flags & G_TLS_PASSWORD_MANY_TRIES) != 0,
          (flags & G_TLS_PASSWORD_FINAL_TRY) != 0};
}

// Wall-clock time in whole seconds. A steady clock would not do, because its starting point is
// arbitrary and ask_certificate passes this value on as the current date.
std::int64_t now_seconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

}  // namespace

// The request a dialog answers, kept until the answer comes. When the engine stops asking (the
// load was stopped or replaced) the dialog closes, and its answer goes nowhere.
struct SignIn::Pending {
  // The reference keeps the request usable after the signal handler has returned, until the user
  // answers.
  GObjectPtr<WebKitAuthenticationRequest> request;
  gulong cancelled_handler = 0;
  // Set by on_cancelled and read by settle, which then withholds the request from the answer
  // methods.
  bool engine_cancelled = false;
  GtkWidget* dialog = nullptr;  // the login dialog; the toolkit owns it

  // Only marks the entry and closes its dialog; the entry stays in pending_ until a callback
  // settles it. The dialog is null when the request is cancelled before one was opened.
  static void on_cancelled(WebKitAuthenticationRequest*, gpointer data) noexcept {
    auto* self = static_cast<Pending*>(data);
    self->engine_cancelled = true;
    // The pointer is cleared before the widget is destroyed. If closing the dialog delivers its
    // answer at once, settle may free this Pending, so nothing here touches it afterwards.
    if (GtkWidget* dialog = std::exchange(self->dialog, nullptr))
      gtk_widget_destroy(dialog);
  }
};

SignIn::SignIn(WebKitWebView* view, WebContexts& contexts)
    : view_(view),
      contexts_(contexts),
      probes_(GObjectPtr<GCancellable>::adopt(g_cancellable_new())) {
  // The handler receives a bare pointer to this object, so the destructor has to disconnect it
  // while the view still exists.
  handler_ = g_signal_connect(view, "authenticate", G_CALLBACK(on_authenticate), this);
}

SignIn::~SignIn() {
  g_signal_handler_disconnect(view_, handler_);
  // Whatever a dialog still asks is answered by nobody: the web view is going, and the answers
  // of the dialogs closed here, or of any that closes later, find it gone.
  alive_.reset();
  // The certificate requests share this one cancellable for their authority lookups, so a single
  // cancel reaches all those still running.
  g_cancellable_cancel(probes_.get());
  // The list is moved out first, so a callback that runs while a dialog is being destroyed cannot
  // change the container under the loop.
  for (const auto& pending : std::exchange(pending_, {})) {
    // The handler's data is the Pending about to be freed, and the engine may hold the request for
    // longer than that.
    g_signal_handler_disconnect(pending->request.get(), pending->cancelled_handler);
    if (GtkWidget* dialog = std::exchange(pending->dialog, nullptr))
      gtk_widget_destroy(dialog);
  }
}

// Returns a bare pointer that serves as the handle for settle. Each Pending has its own
// allocation, so its address, which the signal handler also holds, stays the same when the list
// grows or shrinks.
SignIn::Pending* SignIn::pend(WebKitAuthenticationRequest* request) {
  auto pending =
      std::make_unique<Pending>(Pending{GObjectPtr<WebKitAuthenticationRequest>::ref(request)});
  pending->cancelled_handler =
      g_signal_connect(request, "cancelled", G_CALLBACK(Pending::on_cancelled), pending.get());
  pending_.push_back(std::move(pending));
  return pending_.back().get();
}

// Compares addresses without reading through the argument, so a pointer whose entry is already
// gone simply yields null. A request the engine cancelled also yields null, but its entry is
// removed all the same. The callers treat both cases alike: they return without answering.
std::unique_ptr<SignIn::Pending> SignIn::settle(Pending* pending) {
  const auto found = std::find_if(pending_.begin(), pending_.end(),
                                  [&](const auto& kept) { return kept.get() == pending; });
  if (found == pending_.end())
    return nullptr;
  std::unique_ptr<Pending> settled = std::move(*found);
  pending_.erase(found);
  // Disconnected before the Pending can be freed, since a later "cancelled" signal would write to
  // it.
  g_signal_handler_disconnect(settled->request.get(), settled->cancelled_handler);
  settled->dialog = nullptr;
  if (settled->engine_cancelled)
    return nullptr;  // the engine no longer waits for the answer
  return settled;
}

// TRUE tells WebKit that the request is taken over and may be answered later; FALSE lets its own
// dialog appear. The certificate schemes are tested before the proxy flag, so a certificate asked
// for by a proxy does not end up in the login dialog.
gboolean SignIn::on_authenticate(WebKitWebView*, WebKitAuthenticationRequest* request,
                                 gpointer data) noexcept {
  auto* self = static_cast<SignIn*>(data);
  const desktop::SignInPeer peer = peer_of(request);
  const WebKitAuthenticationScheme scheme = webkit_authentication_request_get_scheme(request);
  // Starts as true so that a failure inside one of the ask methods still reports the request as
  // taken; it is then cancelled below instead of being left waiting.
  bool handled = true;
  const bool asked = guarded("asking for a sign-in", [&] {
    if (scheme == WEBKIT_AUTHENTICATION_SCHEME_CLIENT_CERTIFICATE_REQUESTED) {
      self->ask_certificate(request, peer);
    } else if (scheme == WEBKIT_AUTHENTICATION_SCHEME_CLIENT_CERTIFICATE_PIN_REQUESTED) {
      self->ask_pin(request, peer);
    } else if (webkit_authentication_request_is_for_proxy(request) == TRUE) {
      self->ask_proxy_login(request, peer);
    } else {
      handled = false;  // the server's own login: the engine's dialog asks for it
    }
  });
  if (!asked && handled)
    webkit_authentication_request_cancel(request);
  return handled ? TRUE : FALSE;
}

void SignIn::ask_proxy_login(WebKitAuthenticationRequest* request,
                             const desktop::SignInPeer& proxy) {
  const bool retry = webkit_authentication_request_is_retry(request) == TRUE;
  const int tries_left = book_.ask_proxy_login(proxy, retry);
  if (tries_left == 0) {
    log::warn("the proxy " + desktop::peer_text(proxy) + " refused every login; giving up");
    book_.login_given_up(proxy, true);
    webkit_authentication_request_cancel(request);
    return;
  }
  WebKitCredential* kept = webkit_authentication_request_get_proposed_credential(request);
  LoginDialogOptions options;
  if (kept != nullptr) {
    // A login kept in the secret store from an earlier run is tried first, without asking.
    const char* user = webkit_credential_get_username(kept);
    options.user = user != nullptr ? user : "";
    // On a retry a kept login only fills in the user name. For example, a first request with a
    // stored name and password is answered without a dialog; if the proxy refuses it, the next
    // request has retry set, and the dialog opens with any name still proposed.
    const bool usable = !retry && webkit_credential_has_password(kept) == TRUE;
    if (usable)
      webkit_authentication_request_authenticate(request, kept);
    // Freed on both paths, which is why the user name was copied into the options above.
    webkit_credential_free(kept);
    if (usable)
      return;
  }
  const char* realm = webkit_authentication_request_get_realm(request);
  options.words =
      desktop::proxy_login_words(proxy, realm != nullptr ? realm : "", tries_left, retry);
  // The order matters: the blocking question to the session bus is put only when the engine could
  // save a login at all.
  options.offer_remember = webkit_authentication_request_can_save_credentials(request) == TRUE &&
                           secret_store_available();
  Pending* pending = pend(request);
  pending->dialog = ask_for_login(toplevel_of(view_), options,
                                  [this, alive = std::weak_ptr<int>(alive_), pending, proxy,
                                   retry](std::optional<LoginAnswer> login) {
                                    if (!alive.expired())
                                      answer_proxy_login(pending, proxy, retry, std::move(login));
                                  });
}

// A missing login means the dialog gave none, and the request is cancelled. Settling comes first,
// so a request the engine has dropped is not recorded as given up by the user.
void SignIn::answer_proxy_login(Pending* pending, const desktop::SignInPeer& proxy, bool retry,
                                std::optional<LoginAnswer> login) {
  const std::unique_ptr<Pending> settled = settle(pending);
  if (!settled)
    return;
  WebKitAuthenticationRequest* asked = settled->request.get();
  if (!login) {
    book_.login_given_up(proxy, retry);
    webkit_authentication_request_cancel(asked);
    return;
  }
  // Kept for the rest of the run; in the desktop's secret store too when the user asks, never in
  // a file of the shell's.
  WebKitCredential* credential =
      webkit_credential_new(login->user.c_str(), login->secret.c_str(),
                            login->remember ? WEBKIT_CREDENTIAL_PERSISTENCE_PERMANENT
                                            : WEBKIT_CREDENTIAL_PERSISTENCE_FOR_SESSION);
  webkit_authentication_request_authenticate(asked, credential);
  webkit_credential_free(credential);
}

void SignIn::ask_certificate(WebKitAuthenticationRequest* request,
                             const desktop::SignInPeer& server) {
  if (const auto kept = certificates_.find(server); kept != certificates_.end()) {
    // The certificate chosen for this server earlier in the run.
    WebKitCredential* credential = webkit_credential_new_for_certificate(
        kept->second.get(), WEBKIT_CREDENTIAL_PERSISTENCE_FOR_SESSION);
    webkit_authentication_request_authenticate(request, credential);
    webkit_credential_free(credential);
    book_.certificate_given(server);
    return;
  }
  // The chooser offers what the server takes: it is asked which authorities those are first.
  Pending* pending = pend(request);
  ask_accepted_authorities(
      server, contexts_.proxy_resolver(), probes_.get(),
      [this, pending, server](const std::vector<std::string>& accepted) {
        // The engine stopped asking during the lookup: the entry is dropped and no chooser opens.
        if (pending->engine_cancelled) {
          settle(pending);
          return;
        }
        std::vector<desktop::ClientCertificate> offered =
            desktop::fitting_certificates(token_certificates(), accepted, now_seconds());
        choose_client_certificate(toplevel_of(view_), server, std::move(offered),
                                  [this, alive = std::weak_ptr<int>(alive_), pending,
                                   server](std::optional<ChosenCertificate> chosen) {
                                    if (alive.expired())
                                      return;
                                    answer_certificate(pending, server, std::move(chosen));
                                  });
      });
}

void SignIn::answer_certificate(Pending* pending, const desktop::SignInPeer& server,
                                std::optional<ChosenCertificate> chosen) {
  const std::unique_ptr<Pending> settled = settle(pending);
  if (!settled)
    return;
  WebKitAuthenticationRequest* asked = settled->request.get();
  if (!chosen) {
    book_.certificate_not_given(server);
    webkit_authentication_request_cancel(asked);
    return;
  }
  log::info("signing in to " + desktop::peer_text(server) + " as " + chosen->description.name);
  // Remembered so that the next request from this server is answered by ask_certificate without a
  // chooser.
  certificates_[server] = chosen->certificate;
  book_.certificate_given(server);
  WebKitCredential* credential = webkit_credential_new_for_certificate(
      chosen->certificate.get(), WEBKIT_CREDENTIAL_PERSISTENCE_FOR_SESSION);
  webkit_authentication_request_authenticate(asked, credential);
  webkit_credential_free(credential);
}

void SignIn::ask_pin(WebKitAuthenticationRequest* request, const desktop::SignInPeer& server) {
  const char* realm = webkit_authentication_request_get_realm(request);
  const std::string token = desktop::token_label(realm != nullptr ? realm : "");
  const desktop::PinState state = pin_state(request);
  // Either source is enough: if the request does not say retry but the token's flags do, this
  // still counts as a repeated try.
  const bool retry = webkit_authentication_request_is_retry(request) == TRUE || state.retry;
  // Never left to the engine: with no answer it asks the token again at once, without end.
  if (book_.ask_pin(token, retry) == 0) {
    log::warn("the PIN of " + token + " was refused again and again; giving up");
    book_.certificate_not_given(server);
    // Without this, ask_certificate would hand over the same certificate at the server's next
    // request, and the chooser would not appear.
    certificates_.erase(server);
    webkit_authentication_request_cancel(request);
    return;
  }
  LoginDialogOptions options;
  options.words = desktop::pin_words(token, server, state);
  // answer_pin reads only the secret, so no user name is asked for.
  options.fields = LoginFields::SecretOnly;
  options.secret_label = "_PIN";
  Pending* pending = pend(request);
  pending->dialog = ask_for_login(
      toplevel_of(view_), options,
      [this, alive = std::weak_ptr<int>(alive_), pending, server](std::optional<LoginAnswer> pin) {
        if (!alive.expired())
          answer_pin(pending, server, std::move(pin));
      });
}

// Closing the dialog without a PIN also gives up the certificate, so the user can choose another
// one at the server's next request.
void SignIn::answer_pin(Pending* pending, const desktop::SignInPeer& server,
                        std::optional<LoginAnswer> pin) {
  const std::unique_ptr<Pending> settled = settle(pending);
  if (!settled)
    return;
  WebKitAuthenticationRequest* asked = settled->request.get();
  if (!pin) {
    book_.certificate_not_given(server);
    certificates_.erase(server);
    webkit_authentication_request_cancel(asked);
    return;
  }
  // The PIN is handed to the token and kept nowhere.
  WebKitCredential* credential = webkit_credential_new_for_certificate_pin(
      pin->secret.c_str(), WEBKIT_CREDENTIAL_PERSISTENCE_NONE);
  webkit_authentication_request_authenticate(asked, credential);
  webkit_credential_free(credential);
}

}  // namespace vantorel::gtk
