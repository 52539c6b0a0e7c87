/* The engine's floor for the invoke round trip: a bare WebKitGTK window, none of Vantorel's
 * code, whose page reaches a bare echo the two ways a shell page reaches a command, with the same
 * work on the engine's side and nothing of the shell's:
 *
 *   vantorel-bench-floor <pages directory>
 *
 * - The scheme `floor` serves the files of the pages directory (GET floor://localhost/<file>);
 *   the page runs on it, as a shell page runs on the shell's own scheme.
 * - The scheme `echo` stands for the ipc scheme: another scheme than the page's, registered the
 *   same way, so each POST is cross-origin. It answers an OPTIONS request with the same CORS
 *   answer the shell gives (any header, kept ten minutes), and a POST with its own body, with the
 *   headers of a shell answer: the response-status header "ok", the content type and the CORS
 *   headers.
 * - The script message handler "echo" stands for the post. The page posts the text a
 *   shell page posts (the command request as JSON, bytes as an array of numbers); the handler
 *   picks out the payload's text and the callback number, the least a reader can do, and runs
 *   floorReply(<callback>, <payload>) in the page, with the payload written as the shell writes
 *   a result: as it is, or, above 10,240 bytes, as JSON.parse of a string literal.
 * - The script message handler "report": the text posted to it is printed on standard output as
 *   one line, and the program ends.
 *
 * It opens floor://localhost/floor.html.
 */
#include <gtk/gtk.h>
#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include <stdlib.h>
#include <string.h>

static const char* pages_dir;

/* The shell's answer headers: the response status and what lets a page of any origin read it. */
static SoupMessageHeaders* answer_headers(const char* type) {
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  if (type != NULL) {
    soup_message_headers_append(headers, "Vantorel-Response", "ok");
    soup_message_headers_append(headers, "Content-Type", type);
  }
  soup_message_headers_append(headers, "Access-Control-Allow-Origin", "*");
  soup_message_headers_append(headers, "Access-Control-Expose-Headers", "Vantorel-Response");
  return headers;
}

static void finish(WebKitURISchemeRequest* request, GBytes* body, const char* type,
                   SoupMessageHeaders* headers) {
  GInputStream* stream = g_memory_input_stream_new_from_bytes(body);
  WebKitURISchemeResponse* response =
      webkit_uri_scheme_response_new(stream, (gint64)g_bytes_get_size(body));
  webkit_uri_scheme_response_set_status(response, 200, NULL);
  if (type != NULL)
    webkit_uri_scheme_response_set_content_type(response, type);
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
}

static void fail(WebKitURISchemeRequest* request, const char* text) {
  GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_FAILED, text);
  webkit_uri_scheme_request_finish_error(request, error);
  g_error_free(error);
}

static void on_body_read(GObject* source, GAsyncResult* result, gpointer data) {
  WebKitURISchemeRequest* request = data;
  GError* error = NULL;
  g_output_stream_splice_finish(G_OUTPUT_STREAM(source), result, &error);
  if (error != NULL) {
    fail(request, error->message);
    g_error_free(error);
  } else {
    const char* type = "application/octet-stream";
    GBytes* body = g_memory_output_stream_steal_as_bytes(G_MEMORY_OUTPUT_STREAM(source));
    finish(request, body, type, answer_headers(type));
    g_bytes_unref(body);
  }
  g_object_unref(request);
}

static void on_echo_request(WebKitURISchemeRequest* request, gpointer user_data) {
  (void)user_data;
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  if (g_strcmp0(method, "OPTIONS") == 0) {
    SoupMessageHeaders* headers = answer_headers(NULL);
    soup_message_headers_append(headers, "Access-Control-Allow-Headers", "*");
    soup_message_headers_append(headers, "Access-Control-Max-Age", "600");
    GBytes* empty = g_bytes_new(NULL, 0);
    finish(request, empty, NULL, headers);
    g_bytes_unref(empty);
    return;
  }
  GInputStream* body = webkit_uri_scheme_request_get_http_body(request);
  if (body == NULL) {
    const char* type = "application/octet-stream";
    GBytes* empty = g_bytes_new(NULL, 0);
    finish(request, empty, type, answer_headers(type));
    g_bytes_unref(empty);
    return;
  }
  GOutputStream* sink = g_memory_output_stream_new_resizable();
  g_output_stream_splice_async(
      sink, body, G_OUTPUT_STREAM_SPLICE_CLOSE_SOURCE | G_OUTPUT_STREAM_SPLICE_CLOSE_TARGET,
      G_PRIORITY_DEFAULT, NULL, on_body_read, g_object_ref(request));
  g_object_unref(sink);
  g_object_unref(body);
}

static void on_page_request(WebKitURISchemeRequest* request, gpointer user_data) {
  (void)user_data;
  const char* name = webkit_uri_scheme_request_get_path(request);
  gchar* path = g_build_filename(pages_dir, name, NULL);
  gchar* contents = NULL;
  gsize length = 0;
  if (strstr(name, "..") == NULL && g_file_get_contents(path, &contents, &length, NULL)) {
    GBytes* bytes = g_bytes_new_take(contents, length);
    const char* type =
        g_str_has_suffix(name, ".js") ? "text/javascript" : "text/html; charset=utf-8";
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Content-Type", type);
    finish(request, bytes, type, headers);
    g_bytes_unref(bytes);
  } else {
    fail(request, "no such page");
  }
  g_free(path);
}

/* The text as a JavaScript string literal. */
static void append_string_literal(GString* out, const char* text, size_t length) {
  g_string_append_c(out, '"');
  for (size_t i = 0; i < length; ++i) {
    const unsigned char c = (unsigned char)text[i];
    if (c == '"' || c == '\\') {
      g_string_append_c(out, '\\');
      g_string_append_c(out, (char)c);
    } else if (c < 0x20) {
      g_string_append_printf(out, "\\u%04x", c);
    } else {
      g_string_append_c(out, (char)c);
    }
  }
  g_string_append_c(out, '"');
}

/* Where the value of the member `name` begins in the request's JSON text, or NULL. */
static const char* member(const char* text, const char* name) {
  const char* at = strstr(text, name);
  return at != NULL ? at + strlen(name) : NULL;
}

/* The end of the JSON array or number that begins at `value` (arrays of numbers only). */
static const char* value_end(const char* value) {
  if (*value == '[') {
    const char* end = strchr(value, ']');
    return end != NULL ? end + 1 : NULL;
  }
  return value + strspn(value, "-+.0123456789eE");
}

static void on_echo(WebKitUserContentManager* manager, WebKitJavascriptResult* message,
                    gpointer view) {
  (void)manager;
  char* text = jsc_value_to_string(webkit_javascript_result_get_js_value(message));
  const char* callback = member(text, "\"callback\":");
  const char* payload = member(text, "\"payload\":");
  const char* end = payload != NULL ? value_end(payload) : NULL;
  if (callback == NULL || end == NULL) {
    g_printerr("floor: the page posted no callback or payload\n");
    g_free(text);
    return;
  }
  const size_t length = (size_t)(end - payload);
  GString* script = g_string_sized_new(length + 64);
  g_string_append_printf(script, "floorReply(%lu, ", strtoul(callback, NULL, 10));
  if (length > 10240 && *payload == '[') {
    g_string_append(script, "JSON.parse(");
    append_string_literal(script, payload, length);
    g_string_append_c(script, ')');
  } else {
    g_string_append_len(script, payload, (gssize)length);
  }
  g_string_append_c(script, ')');
  webkit_web_view_evaluate_javascript(view, script->str, (gssize)script->len, NULL, NULL, NULL,
                                      NULL, NULL);
  g_string_free(script, TRUE);
  g_free(text);
}

static void on_report(WebKitUserContentManager* manager, WebKitJavascriptResult* message,
                      gpointer user_data) {
  (void)manager, (void)user_data;
  char* text = jsc_value_to_string(webkit_javascript_result_get_js_value(message));
  printf("%s\n", text);
  fflush(stdout);
  g_free(text);
  gtk_main_quit();
}

static void register_scheme(WebKitWebContext* context, const char* scheme,
                            WebKitURISchemeRequestCallback callback) {
  webkit_web_context_register_uri_scheme(context, scheme, callback, NULL, NULL);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme);
}

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  if (argc != 2) {
    g_printerr("usage: vantorel-bench-floor <pages directory>\n");
    return 2;
  }
  pages_dir = argv[1];

  WebKitWebContext* context = webkit_web_context_get_default();
  register_scheme(context, "floor", on_page_request);
  register_scheme(context, "echo", on_echo_request);

  WebKitUserContentManager* manager = webkit_user_content_manager_new();
  WebKitWebView* view = WEBKIT_WEB_VIEW(webkit_web_view_new_with_user_content_manager(manager));
  g_signal_connect(manager, "script-message-received::echo", G_CALLBACK(on_echo), view);
  g_signal_connect(manager, "script-message-received::report", G_CALLBACK(on_report), NULL);
  webkit_user_content_manager_register_script_message_handler(manager, "echo");
  webkit_user_content_manager_register_script_message_handler(manager, "report");

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 800, 600);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
  gtk_widget_show_all(window);
  webkit_web_view_load_uri(view, "floor://localhost/floor.html");
  gtk_main();
  return 0;
}
