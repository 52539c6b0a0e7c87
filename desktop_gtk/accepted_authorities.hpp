// Which authorities a server takes client certificates from, asked of the server itself. The
// engine does not pass on the names a server sends when it asks for a certificate, so the shell
// makes a connection of its own to the same server, the same way (through the same proxy), and
// reads them from its handshake. The chooser then offers only the certificates those
// authorities issued. Nothing is sent on that connection: it is closed once the names are read.
#pragma once

#include <gio/gio.h>

#include <functional>
#include <string>
#include <vector>

#include "desktop/sign_in.hpp"

namespace vantorel::gtk {

// Calls `done` once, on the main thread, with the distinguished names of the authorities the
// server named ("CN=…,O=…", as certificates' issuers are written), or with none when it named
// none, could not be reached in a few seconds, or `cancellable` was cancelled. In the last case
// `done` is not called at all.
void ask_accepted_authorities(const desktop::SignInPeer& server, GProxyResolver* resolver,
                              GCancellable* cancellable,
                              std::function<void(std::vector<std::string>)> done);

}  // namespace vantorel::gtk
