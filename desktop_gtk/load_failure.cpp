/*
 * Sorts the error and certificate flags of a failed load into the core's failure kinds. The kind
 * comes from the error's domain, and from its code only for GIO's own errors; certificate flags,
 * when given, override it. A null address, error or message becomes an empty string, and a null
 * error alone gives the kind Other.
 */
#include "desktop_gtk/load_failure.hpp"

#include <webkit2/webkit2.h>

#include <string>

namespace vantorel::gtk {
namespace {

using Kind = desktop::LoadFailureKind;

Kind io_kind(int code) {
  switch (code) {
    case G_IO_ERROR_CONNECTION_REFUSED:
      return Kind::Refused;
    case G_IO_ERROR_TIMED_OUT:
      return Kind::TimedOut;
    case G_IO_ERROR_NETWORK_UNREACHABLE:
    case G_IO_ERROR_HOST_UNREACHABLE:
      return Kind::Offline;
    case G_IO_ERROR_CONNECTION_CLOSED:  // the same code as a broken pipe
    case G_IO_ERROR_NOT_CONNECTED:
    case G_IO_ERROR_PARTIAL_INPUT:
      return Kind::Reset;
    case G_IO_ERROR_HOST_NOT_FOUND:
      return Kind::HostNotFound;
    default:
      return Kind::Other;
  }
}

Kind kind_of(const GError* error) {
  if (error == nullptr)
    return Kind::Other;
  // A code has meaning only within its domain, so the domain is settled before the code is read.
  if (error->domain == G_IO_ERROR)
    return io_kind(error->code);
  if (error->domain == G_RESOLVER_ERROR)
    return Kind::HostNotFound;
  if (error->domain == G_TLS_ERROR)
    return Kind::Certificate;
  if (error->domain == WEBKIT_POLICY_ERROR || error->domain == WEBKIT_PLUGIN_ERROR)
    return Kind::NotShown;
  return Kind::Other;
}

}  // namespace

// The flags are a bit set, so an expired certificate from an unknown authority sets two fields.
desktop::CertificateProblems to_certificate_problems(GTlsCertificateFlags flags) {
  desktop::CertificateProblems problems;
  problems.unknown_authority = (flags & G_TLS_CERTIFICATE_UNKNOWN_CA) != 0;
  problems.wrong_host = (flags & G_TLS_CERTIFICATE_BAD_IDENTITY) != 0;
  problems.not_yet_valid = (flags & G_TLS_CERTIFICATE_NOT_ACTIVATED) != 0;
  problems.expired = (flags & G_TLS_CERTIFICATE_EXPIRED) != 0;
  problems.revoked = (flags & G_TLS_CERTIFICATE_REVOKED) != 0;
  problems.insecure = (flags & G_TLS_CERTIFICATE_INSECURE) != 0;
  problems.other = (flags & G_TLS_CERTIFICATE_GENERIC_ERROR) != 0;
  return problems;
}

desktop::LoadFailure to_load_failure(const char* uri, const GError* error,
                                     std::optional<GTlsCertificateFlags> certificate) {
  desktop::LoadFailure failure;
  failure.url = uri != nullptr ? uri : "";
  failure.message = error != nullptr && error->message != nullptr ? error->message : "";
  failure.kind = kind_of(error);
  // This asks whether flags were given, not whether any is set: a value of 0 still makes a
  // certificate failure, with no problem marked. The message remains the error's own.
  if (certificate) {
    failure.kind = Kind::Certificate;
    failure.certificate = to_certificate_problems(*certificate);
  }
  return failure;
}

}  // namespace vantorel::gtk
