// The engine's errors for a failed page load, in the core's terms: GIO's and the resolver's
// network errors, TLS errors and the certificate's flags, WebKit's network and policy errors.
#pragma once

#include <gio/gio.h>

#include <optional>

#include "desktop/desktop.hpp"

namespace vantorel::gtk {

// `certificate` holds the flags that load-failed-with-tls-errors reported for this load, if it
// did; they make the failure a certificate failure whatever the error says.
desktop::LoadFailure to_load_failure(const char* uri, const GError* error,
                                     std::optional<GTlsCertificateFlags> certificate);

desktop::CertificateProblems to_certificate_problems(GTlsCertificateFlags flags);

}  // namespace vantorel::gtk
