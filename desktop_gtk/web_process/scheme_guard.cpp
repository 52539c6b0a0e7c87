// The guard of the shell's schemes, in the shell's module of WebKit's web processes.
//
// Only the shell's own pages can be admitted to the ipc scheme. The shell refuses every other
// page's request there from its head alone, but the engine has by then carried the whole request,
// body and all, out of the page's process into the shell's: four 256 MiB bodies from a remote page
// grew the shell by more than 1 GiB before it could say no. So a request to a guarded scheme whose
// sender is not one of the shell's own pages is cancelled here, when the page's process is about
// to send it, and nothing of it leaves this process. The page sees a failed fetch; the bridge's
// invoke then sends the request over the post, as it does after any failed fetch, and
// gets the shell's refusal there.
//
// The sender is the document that the request's Origin header names: the engine writes it from
// the sending document itself (a frame's own, never the view's URL, which moves on during a
// navigation), and no page may set it. The shell judges a request of its schemes by the same
// header, with the same classing: the bridge's own (bridge/origin_class.cpp, built into this
// module), under the rules the desktop handed over when this process started. A request without
// the header, or one whose sender is opaque, has no sender the shell could admit, and is cancelled
// too.
#include <webkit2/webkit-web-extension.h>

#include <exception>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "bridge/origin_class.hpp"
#include "desktop_gtk/scheme_guard_protocol.hpp"
#include "desktop_gtk/web_process/module_parts.hpp"

namespace {

namespace protocol = vantorel::gtk::scheme_guard_protocol;

// The guarded schemes, by their word in lower case, with the rules that name the shell's pages.
// Written once, when the module starts, and read on the process's main thread only.
std::map<std::string, vantorel::OriginRules> guarded;

std::string lower(const char* text) {
  char* folded = g_ascii_strdown(text, -1);
  std::string result(folded);
  g_free(folded);
  return result;
}

// The engine's page API shows the headers of a request only while its URL is an HTTP one. So the
// request is given an HTTP URL for as long as it takes to read its Origin header, and then its
// own URL back; what it will send is unchanged. None when the request has no Origin header.
std::optional<std::string> origin_header(WebKitURIRequest* request) {
  char* own_uri = g_strdup(webkit_uri_request_get_uri(request));
  webkit_uri_request_set_uri(request, "http://localhost/");
  SoupMessageHeaders* headers = webkit_uri_request_get_http_headers(request);
  const char* origin =
      headers != nullptr ? soup_message_headers_get_one(headers, "Origin") : nullptr;
  std::optional<std::string> result;
  if (origin != nullptr)
    result = origin;
  webkit_uri_request_set_uri(request, own_uri);
  g_free(own_uri);
  return result;
}

// Whether the request may leave this process: any request to a scheme that is not guarded, and a
// request to a guarded scheme from one of the shell's own pages.
bool may_leave(WebKitURIRequest* request) {
  const char* uri = webkit_uri_request_get_uri(request);
  const char* scheme = uri != nullptr ? g_uri_peek_scheme(uri) : nullptr;
  if (scheme == nullptr)
    return true;
  const auto rules = guarded.find(scheme);
  if (rules == guarded.end())
    return true;
  const auto origin = origin_header(request);
  return origin &&
         std::holds_alternative<vantorel::Local>(vantorel::class_origin(*origin, rules->second));
}

// Returning true cancels the load before it is sent.
gboolean on_send_request(WebKitWebPage*, WebKitURIRequest* request, WebKitURIResponse*,
                         gpointer) noexcept {
  try {
    return may_leave(request) ? FALSE : TRUE;
  } catch (const std::exception&) {
    // The request could not be classed (out of memory): it is not let through unclassed.
    return TRUE;
  }
}

void on_page_created(WebKitWebExtension*, WebKitWebPage* page, gpointer) {
  g_signal_connect(page, "send-request", G_CALLBACK(on_send_request), nullptr);
}

// The guarded schemes of the module's data; nothing for data of another shape.
std::map<std::string, vantorel::OriginRules> read_guarded(GVariant* data) {
  std::map<std::string, vantorel::OriginRules> schemes;
  if (data == nullptr ||
      !g_variant_is_of_type(data, G_VARIANT_TYPE(protocol::kGuardedSchemesFormat)))
    return schemes;
  GVariantIter entries;
  g_variant_iter_init(&entries, data);
  const char* scheme = nullptr;
  const char* base_url = nullptr;
  GVariantIter* custom = nullptr;
  while (g_variant_iter_next(&entries, "(&s&sas)", &scheme, &base_url, &custom)) {
    vantorel::OriginRules rules{base_url, {}};
    const char* custom_scheme = nullptr;
    while (g_variant_iter_next(custom, "&s", &custom_scheme))
      rules.custom_schemes.emplace_back(custom_scheme);
    g_variant_iter_free(custom);
    schemes.emplace(lower(scheme), std::move(rules));
  }
  return schemes;
}

}  // namespace

void vantorel::gtk::web_process::start_scheme_guard(WebKitWebExtension* extension,
                                                    const GVariant* data) {
  // The engine hands the data over as const, but reading a GVariant changes nothing of it.
  guarded = read_guarded(const_cast<GVariant*>(data));
  if (guarded.empty())
    return;
  g_signal_connect(extension, "page-created", G_CALLBACK(on_page_created), nullptr);
}
