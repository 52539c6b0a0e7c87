// A page that could not be loaded, and the page shown in its place.
#pragma once

#include <string>

namespace vantorel::desktop {

// Why a page could not be loaded, as the desktop tells it from the engine's error.
enum class LoadFailureKind {
  Offline,       // no network to reach the host with (the network or the host is unreachable)
  HostNotFound,  // the host's name does not resolve
  Refused,       // nothing listens on the host's port
  Reset,         // the connection was closed or reset before the page came
  TimedOut,
  Certificate,  // the server's certificate is not trusted, or the secure connection failed
  HttpStatus,   // the server answered with an error status and no page of its own
  NotShown,     // the engine would not show the response (policy): the page stays as it was
  // The proxy the page is reached through could not be reached (refused, not found, no answer).
  ProxyUnreachable,
  ProxyLoginMissing,  // the proxy asks for a login, and none was given (the user cancelled)
  ProxyLoginRefused,  // the proxy did not accept the logins given
  // The server asks who the user is with a client certificate, and none was given.
  ClientCertificateMissing,
  ClientCertificateRefused,  // the server did not accept the client certificate given
  Other,
};

// What is wrong with a server's certificate; several may hold at once.
struct CertificateProblems {
  bool unknown_authority = false;  // signed by an authority the system does not trust
  bool wrong_host = false;         // made out for another host
  bool not_yet_valid = false;
  bool expired = false;
  bool revoked = false;
  bool insecure = false;  // a weak algorithm
  bool other = false;
  bool operator==(const CertificateProblems&) const = default;
};

// A load of a top-level page that failed. Everything but the kind comes from outside the shell
// (the URL from the page, the message from the engine) and is shown only escaped.
struct LoadFailure {
  std::string url;
  LoadFailureKind kind = LoadFailureKind::Other;
  std::string message;              // the engine's text
  int http_status = 0;              // HttpStatus only
  CertificateProblems certificate;  // Certificate only
  // The proxy the page went through, "host:port"; empty when it went direct. Every kind of
  // the proxy's names it.
  std::string proxy;
};

// The page a web view shows in place of one that failed to load: HTML of the shell's own. The
// desktop shows it as the failed page's stand-in, under the failed URL, so that a reload loads
// that URL and the back/forward list gets no entry of its own; the document gets no URL of the
// shell's (it is of no origin the bridge grants anything).
struct FailurePage {
  std::string html;
};

}  // namespace vantorel::desktop
