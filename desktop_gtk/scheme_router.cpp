#include "desktop_gtk/scheme_router.hpp"

#include <libsoup/soup.h>
#include <strings.h>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>

#include "base/guarded.hpp"
#include "base/log.hpp"
#include "desktop/body_allowance.hpp"
#include "desktop/scheme_responder.hpp"
#include "desktop_gtk/gobject_ptr.hpp"
#include "desktop_gtk/main_thread.hpp"
#include "desktop_gtk/user_data.hpp"

namespace vantorel::gtk {
namespace {

// The key under which a web view carries its SchemeRoutes; the key under which a context
// records the schemes it hands to the router.
constexpr const char* kRoutesKey = "vantorel-scheme-routes";

std::string registered_key(const std::string& scheme) {
  return "vantorel-scheme:" + scheme;
}

// What finishes a request, on the main thread: the WebKit request is only ever touched there. The
// responder (desktop/scheme_responder.hpp) hands its reference to a job posted there.
struct FinishJob {
  GObjectPtr<WebKitURISchemeRequest> request;
  std::optional<desktop::SchemeResponse> response;  // none: finish with an error
};

void finish_on_main(FinishJob& job) {
  WebKitURISchemeRequest* request = job.request.get();
  if (!job.response) {
    GErrorPtr error(g_error_new_literal(G_IO_ERROR, G_IO_ERROR_FAILED,
                                        "The shell gave no answer to this request"));
    webkit_uri_scheme_request_finish_error(request, error.get());
    return;
  }
  desktop::SchemeResponse& answer = *job.response;
  const gsize length = answer.body.size();
  // The bytes take the body over, so it is not copied again.
  auto* body = new_user_data<std::string>(std::move(answer.body));
  GBytesPtr bytes(
      g_bytes_new_with_free_func(body->data(), length, free_user_data<std::string>, body));
  auto stream = GObjectPtr<GInputStream>::adopt(g_memory_input_stream_new_from_bytes(bytes.get()));
  auto response = GObjectPtr<WebKitURISchemeResponse>::adopt(
      webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(length)));
  webkit_uri_scheme_response_set_status(response.get(), static_cast<guint>(answer.status), nullptr);
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  for (const auto& [name, value] : answer.headers) {
    soup_message_headers_append(headers, name.c_str(), value.c_str());
    if (g_ascii_strcasecmp(name.c_str(), "Content-Type") == 0) {
      webkit_uri_scheme_response_set_content_type(response.get(), value.c_str());
    }
  }
  // The response takes ownership of the headers.
  webkit_uri_scheme_response_set_http_headers(response.get(), headers);
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

// Always queued on the default context, never run in place: g_main_context_invoke would run the
// job on the calling worker whenever the main thread does not own the context at that moment
// (before the loop starts or after it ends), and WebKit must only be touched on the main thread.
void post_finish(std::unique_ptr<FinishJob> job) {
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer data) noexcept -> gboolean {
        guarded("finishing a scheme request",
                [&] { finish_on_main(*static_cast<FinishJob*>(data)); });
        return G_SOURCE_REMOVE;
      },
      job.release(), free_user_data<FinishJob>);
}

// How the shared responder finishes this WebKit request, from whatever thread answers: the
// reference goes along to the main thread, so none is left to drop on the answering thread.
desktop::FinishRequest finish_of(GObjectPtr<WebKitURISchemeRequest> request) {
  return [request = std::move(request)](std::optional<desktop::SchemeResponse> answer) mutable {
    post_finish(std::make_unique<FinishJob>(FinishJob{std::move(request), std::move(answer)}));
  };
}

desktop::Headers request_headers(WebKitURISchemeRequest* request) {
  desktop::Headers out;
  if (SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request)) {
    soup_message_headers_foreach(
        headers,
        [](const char* name, const char* value, gpointer data) {
          static_cast<desktop::Headers*>(data)->emplace_back(name, value);
        },
        &out);
  }
  return out;
}

struct Delivery {
  desktop::SchemeHandler handler;
  std::shared_ptr<LineBudget> lines;  // the endpoint's budget of lines pages can cause
  desktop::SchemeRequest request;
  GObjectPtr<WebKitURISchemeRequest> webkit_request;
  // While the body is read: its stream, the most it may hold, and how much of `request.body`
  // holds bytes read so far (the rest is room for the next read).
  GObjectPtr<GInputStream> body;
  std::size_t allowance = 0;
  std::size_t filled = 0;
};

void finish_with_error(WebKitURISchemeRequest* request, const char* text) {
  GErrorPtr error(g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, text));
  webkit_uri_scheme_request_finish_error(request, error.get());
}

// The body ends in one of four ways: all of it read (or there was none), none of it read (the
// allowance was nothing), more of it than the allowance (the rest is never read), or a read error.
// The handler hears which; what was read of an incomplete body goes at once.
void deliver_body(std::unique_ptr<Delivery> delivery, desktop::BodyState state) {
  delivery->body.reset();
  delivery->request.body_state = state;
  if (state == desktop::BodyState::Complete) {
    delivery->request.body.resize(delivery->filled);
  } else {
    std::string().swap(delivery->request.body);
  }
  desktop::deliver_scheme_request(delivery->handler, std::move(delivery->request),
                                  finish_of(std::move(delivery->webkit_request)), delivery->lines);
}

void on_body_chunk(GObject* source, GAsyncResult* result, gpointer data) noexcept;

// Reads the next piece of the body straight into the request, without blocking the main loop.
// Pieces grow with the body, so a small body takes one small read (and thousands of requests
// read at once hold little) and a large one few reads; nothing past the allowance and one byte
// (which tells that there is more) is ever asked for.
void read_body(std::unique_ptr<Delivery> delivery) {
  constexpr std::size_t kFirstPiece = std::size_t{4} << 10;
  constexpr std::size_t kLargestPiece = std::size_t{8} << 20;
  const std::size_t piece =
      std::min({std::max(kFirstPiece, std::min(delivery->filled, kLargestPiece)),
                delivery->allowance + 1 - delivery->filled});
  std::string& body = delivery->request.body;
  body.resize(delivery->filled + piece);
  char* into = body.data() + delivery->filled;
  GInputStream* stream = delivery->body.get();
  g_input_stream_read_async(stream, into, piece, G_PRIORITY_DEFAULT, nullptr, on_body_chunk,
                            delivery.release());
}

void on_body_chunk(GObject* source, GAsyncResult* result, gpointer data) noexcept {
  std::unique_ptr<Delivery> delivery(static_cast<Delivery*>(data));
  guarded("reading a scheme request's body", [&] {
    GError* raw_error = nullptr;
    const gssize read = g_input_stream_read_finish(G_INPUT_STREAM(source), result, &raw_error);
    GErrorPtr error(raw_error);
    if (read < 0) {
      // The page chose the body; what becomes of reading it is a line in the budget of pages.
      const std::string text = std::string("reading a scheme request's body failed: ") +
                               (error ? error->message : "no reason given");
      if (auto line = delivery->lines->line(text))
        log::warn(*line);
      deliver_body(std::move(delivery), desktop::BodyState::Unreadable);
    } else if (read == 0) {
      deliver_body(std::move(delivery), desktop::BodyState::Complete);
    } else if (desktop::body_state_for(delivery->allowance,
                                       delivery->filled += static_cast<std::size_t>(read)) ==
               desktop::BodyState::TooLarge) {
      deliver_body(std::move(delivery), desktop::BodyState::TooLarge);
    } else {
      read_body(std::move(delivery));
    }
  });
  // A delivery still held here was not handed on: the request is ended rather than left waiting.
  if (delivery && delivery->webkit_request)
    finish_with_error(delivery->webkit_request.get(), "The request body could not be read");
}

void on_scheme_request(WebKitURISchemeRequest* request, gpointer) noexcept {
  if (!guarded("routing a scheme request", [&] {
        WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request);
        const char* scheme = webkit_uri_scheme_request_get_scheme(request);
        auto delivery = std::make_unique<Delivery>();
        expect_main_thread();
        const SchemeRoutes* routes = view != nullptr ? SchemeRoutes::of(view) : nullptr;
        const desktop::SchemeEndpoint* endpoint =
            routes != nullptr && scheme != nullptr ? routes->find(scheme) : nullptr;
        if (endpoint == nullptr || !endpoint->handler) {
          finish_with_error(request, "No handler serves this scheme in this web view");
          return;
        }
        delivery->handler = endpoint->handler;
        delivery->lines = desktop::request_line_budget(endpoint->lines);
        const char* method = webkit_uri_scheme_request_get_http_method(request);
        delivery->request.method = method != nullptr ? method : "GET";
        delivery->request.uri = webkit_uri_scheme_request_get_uri(request);
        delivery->request.headers = request_headers(request);
        delivery->webkit_request = GObjectPtr<WebKitURISchemeRequest>::ref(request);

        // The handler says what the body may cost before the engine is asked for it. Asking is
        // itself a cost worth avoiding: the engine crashes on a body that holds a Blob or a File
        // (it cannot resolve them in this process), so a body nobody admitted is never touched.
        delivery->allowance = desktop::body_allowance_of(*endpoint, delivery->request);
        if (desktop::body_state_for(delivery->allowance, 0) == desktop::BodyState::NotRead) {
          deliver_body(std::move(delivery), desktop::BodyState::NotRead);
          return;
        }
        // A new reference to the body's stream, or none for a request without a body.
        delivery->body =
            GObjectPtr<GInputStream>::adopt(webkit_uri_scheme_request_get_http_body(request));
        if (!delivery->body) {
          deliver_body(std::move(delivery), desktop::BodyState::Complete);
          return;
        }
        read_body(std::move(delivery));
      })) {
    finish_with_error(request, "The shell could not route this request");
  }
}

}  // namespace

void register_scheme(WebKitWebContext* context, const std::string& scheme) {
  expect_main_thread();
  const std::string key = registered_key(scheme);
  if (g_object_get_data(G_OBJECT(context), key.c_str()) != nullptr)
    return;
  g_object_set_data(G_OBJECT(context), key.c_str(), GINT_TO_POINTER(1));
  webkit_web_context_register_uri_scheme(context, scheme.c_str(), on_scheme_request, nullptr,
                                         nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

SchemeRoutes::SchemeRoutes(WebKitWebView* view, std::string label,
                           std::vector<desktop::SchemeEndpoint> endpoints)
    : view_(view), label_(std::move(label)) {
  expect_main_thread();
  for (auto& endpoint : endpoints) {
    std::string scheme = endpoint.scheme;
    endpoints_[scheme] = std::move(endpoint);
  }
  g_object_set_data(G_OBJECT(view_), kRoutesKey, this);
}

SchemeRoutes::~SchemeRoutes() {
  g_object_set_data(G_OBJECT(view_), kRoutesKey, nullptr);
  clear();
}

const SchemeRoutes* SchemeRoutes::of(WebKitWebView* view) {
  return static_cast<const SchemeRoutes*>(g_object_get_data(G_OBJECT(view), kRoutesKey));
}

const desktop::SchemeEndpoint* SchemeRoutes::find(const std::string& scheme) const {
  auto found = endpoints_.find(scheme);
  return found != endpoints_.end() ? &found->second : nullptr;
}

void SchemeRoutes::clear() {
  expect_main_thread();
  // The handlers are destroyed after the routes no longer hold them: they may hold anything,
  // even something whose end reaches back here.
  auto old = std::move(endpoints_);
  endpoints_.clear();
}

}  // namespace vantorel::gtk
