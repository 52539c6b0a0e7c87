#include "desktop_gtk/accepted_authorities.hpp"

#include <gnutls/gnutls.h>
#include <gnutls/x509.h>

#include <memory>
#include <utility>

#include "base/guarded.hpp"
#include "base/log.hpp"
#include "desktop_gtk/gobject_ptr.hpp"
#include "desktop_gtk/user_data.hpp"

namespace vantorel::gtk {
namespace {

// A server that has not named its authorities within this is asked nothing more: the chooser
// offers every certificate instead of waiting on it.
constexpr guint kProbeSeconds = 5;

struct Probe {
  GObjectPtr<GSocketClient> client;
  std::function<void(std::vector<std::string>)> done;
  // Cancelled when the time is up, or when the caller's is: the connection then ends, however
  // far it got (a server that never finishes its handshake included).
  GObjectPtr<GCancellable> own = GObjectPtr<GCancellable>::adopt(g_cancellable_new());
  GObjectPtr<GCancellable> caller;
  gulong caller_link = 0;
  guint timer = 0;
};

gboolean on_time_up(gpointer data) noexcept {
  auto* probe = static_cast<Probe*>(data);
  probe->timer = 0;
  g_cancellable_cancel(probe->own.get());
  return G_SOURCE_REMOVE;
}

void on_caller_cancelled(GCancellable*, gpointer data) noexcept {
  g_cancellable_cancel(static_cast<Probe*>(data)->own.get());
}

// The RFC 4514 form of a DER-encoded distinguished name, as GnuTLS writes a certificate's issuer.
std::string name_of(const GByteArray* der) {
  const gnutls_datum_t in{der->data, der->len};
  gnutls_datum_t out{nullptr, 0};
  if (gnutls_x509_rdn_get2(&in, &out, 0) != GNUTLS_E_SUCCESS)
    return {};
  std::string name(reinterpret_cast<const char*>(out.data), out.size);
  gnutls_free(out.data);
  return name;
}

std::vector<std::string> names_from(GSocketConnection* connection) {
  std::vector<std::string> names;
  GIOStream* stream =
      G_IS_TCP_WRAPPER_CONNECTION(connection)
          ? g_tcp_wrapper_connection_get_base_io_stream(G_TCP_WRAPPER_CONNECTION(connection))
          : G_IO_STREAM(connection);
  if (!G_IS_TLS_CLIENT_CONNECTION(stream))
    return names;
  GList* cas = g_tls_client_connection_get_accepted_cas(G_TLS_CLIENT_CONNECTION(stream));
  for (GList* item = cas; item != nullptr; item = item->next) {
    if (std::string name = name_of(static_cast<GByteArray*>(item->data)); !name.empty())
      names.push_back(std::move(name));
  }
  g_list_free_full(cas, reinterpret_cast<GDestroyNotify>(g_byte_array_unref));
  return names;
}

// The names are read whatever the server's certificate: nothing is sent on this connection, and
// the names only narrow what the chooser offers. The page's own connection checks the server's
// certificate as always, and fails on one that is not trusted.
gboolean read_names_anyway(GTlsConnection*, GTlsCertificate*, GTlsCertificateFlags,
                           gpointer) noexcept {
  return TRUE;
}

void on_event(GSocketClient*, GSocketClientEvent event, GSocketConnectable*, GIOStream* connection,
              gpointer) noexcept {
  if (event == G_SOCKET_CLIENT_TLS_HANDSHAKING && G_IS_TLS_CONNECTION(connection))
    g_signal_connect(connection, "accept-certificate", G_CALLBACK(read_names_anyway), nullptr);
}

void on_connected(GObject* source, GAsyncResult* result, gpointer data) noexcept {
  const std::unique_ptr<Probe> probe(static_cast<Probe*>(data));
  if (probe->timer != 0)
    g_source_remove(probe->timer);
  if (probe->caller)
    g_cancellable_disconnect(probe->caller.get(), probe->caller_link);
  GError* error = nullptr;
  GSocketConnection* connection =
      g_socket_client_connect_to_uri_finish(G_SOCKET_CLIENT(source), result, &error);
  if (probe->caller && g_cancellable_is_cancelled(probe->caller.get())) {
    g_clear_error(&error);
    if (connection != nullptr)
      g_object_unref(connection);
    return;  // whoever asked is gone
  }
  std::vector<std::string> names;
  if (connection != nullptr) {
    names = names_from(connection);
    g_io_stream_close(G_IO_STREAM(connection), nullptr, nullptr);
    g_object_unref(connection);
  } else {
    log::debug(std::string("the server's accepted authorities could not be read: ") +
               (error != nullptr ? error->message : "no connection"));
  }
  g_clear_error(&error);
  guarded("offering the certificates", [&] { probe->done(std::move(names)); });
}

}  // namespace

void ask_accepted_authorities(const desktop::SignInPeer& server, GProxyResolver* resolver,
                              GCancellable* cancellable,
                              std::function<void(std::vector<std::string>)> done) {
  auto client = GObjectPtr<GSocketClient>::adopt(g_socket_client_new());
  g_socket_client_set_proxy_resolver(client.get(), resolver);
  g_socket_client_set_tls(client.get(), TRUE);
  g_socket_client_set_timeout(client.get(), kProbeSeconds);
  g_signal_connect(client.get(), "event", G_CALLBACK(on_event), nullptr);
  const bool literal_v6 = server.host.find(':') != std::string::npos;
  const std::string host = literal_v6 ? "[" + server.host + "]" : server.host;
  const std::string uri = "https://" + host + ":" + std::to_string(server.port);
  auto* probe = new_user_data<Probe>();
  probe->client = std::move(client);
  probe->done = std::move(done);
  if (cancellable != nullptr) {
    probe->caller = GObjectPtr<GCancellable>::ref(cancellable);
    probe->caller_link =
        g_cancellable_connect(cancellable, G_CALLBACK(on_caller_cancelled), probe, nullptr);
  }
  probe->timer = g_timeout_add_seconds(kProbeSeconds, on_time_up, probe);
  g_socket_client_connect_to_uri_async(probe->client.get(), uri.c_str(),
                                       static_cast<guint16>(server.port), probe->own.get(),
                                       on_connected, probe);
}

}  // namespace vantorel::gtk
