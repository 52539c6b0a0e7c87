/* The engine's floor for the invoke round trip: a bare WebKitGTK window, none of Vantorel's
 * code, with the two echoes a page can reach it by.
 *
 *   vantorel-bench-floor <pages directory>
 *
 * - The scheme `floor`: GET floor://localhost/<file> serves a file of the pages directory; a
 *   POST is answered with its own body (read the way the shell's scheme router reads it).
 * - The script message handler "echo": the text posted to it is handed back by running
 *   floorReply(<text as a string literal>) in the page.
 * - The script message handler "report": the text posted to it is printed on standard output as
 *   one line, and the program ends.
 *
 * It opens floor://localhost/floor.html.
 */
#include <gtk/gtk.h>
#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

static const char* pages_dir;

static void finish(WebKitURISchemeRequest* request, GBytes* body, const char* type) {
  GInputStream* stream = g_memory_input_stream_new_from_bytes(body);
  WebKitURISchemeResponse* response =
      webkit_uri_scheme_response_new(stream, (gint64)g_bytes_get_size(body));
  webkit_uri_scheme_response_set_content_type(response, type);
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Access-Control-Allow-Origin", "*");
  soup_message_headers_append(headers, "Content-Type", type);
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
    GBytes* body = g_memory_output_stream_steal_as_bytes(G_MEMORY_OUTPUT_STREAM(source));
    finish(request, body, "application/octet-stream");
    g_bytes_unref(body);
  }
  g_object_unref(request);
}

static void on_scheme_request(WebKitURISchemeRequest* request, gpointer user_data) {
  (void)user_data;
  if (g_strcmp0(webkit_uri_scheme_request_get_http_method(request), "POST") == 0) {
    GInputStream* body = webkit_uri_scheme_request_get_http_body(request);
    if (body == NULL) {
      GBytes* empty = g_bytes_new(NULL, 0);
      finish(request, empty, "application/octet-stream");
      g_bytes_unref(empty);
      return;
    }
    GOutputStream* sink = g_memory_output_stream_new_resizable();
    g_output_stream_splice_async(
        sink, body, G_OUTPUT_STREAM_SPLICE_CLOSE_SOURCE | G_OUTPUT_STREAM_SPLICE_CLOSE_TARGET,
        G_PRIORITY_DEFAULT, NULL, on_body_read, g_object_ref(request));
    g_object_unref(sink);
    g_object_unref(body);
    return;
  }
  const char* name = webkit_uri_scheme_request_get_path(request);
  gchar* path = g_build_filename(pages_dir, name, NULL);
  gchar* contents = NULL;
  gsize length = 0;
  if (strstr(name, "..") == NULL && g_file_get_contents(path, &contents, &length, NULL)) {
    GBytes* bytes = g_bytes_new_take(contents, length);
    finish(request, bytes,
           g_str_has_suffix(name, ".js") ? "text/javascript" : "text/html; charset=utf-8");
    g_bytes_unref(bytes);
  } else {
    fail(request, "no such page");
  }
  g_free(path);
}

/* The text as a JavaScript string literal. */
static GString* string_literal(const char* text) {
  GString* out = g_string_sized_new(strlen(text) + 2);
  g_string_append_c(out, '"');
  for (const char* p = text; *p != '\0'; ++p) {
    const unsigned char c = (unsigned char)*p;
    if (c == '"' || c == '\\') {
      g_string_append_c(out, '\\');
      g_string_append_c(out, (char)c);
    } else if (c < 0x20) {
      g_string_append_printf(out, "\\u%04x", c);
    } else if (c == 0xe2 && (unsigned char)p[1] == 0x80 &&
               ((unsigned char)p[2] == 0xa8 || (unsigned char)p[2] == 0xa9)) {
      /* U+2028 and U+2029 end a line in older JavaScript. */
      g_string_append(out, (unsigned char)p[2] == 0xa8 ? "\\u2028" : "\\u2029");
      p += 2;
    } else {
      g_string_append_c(out, (char)c);
    }
  }
  g_string_append_c(out, '"');
  return out;
}

static void on_echo(WebKitUserContentManager* manager, WebKitJavascriptResult* message,
                    gpointer view) {
  (void)manager;
  char* text = jsc_value_to_string(webkit_javascript_result_get_js_value(message));
  GString* script = string_literal(text);
  g_string_prepend(script, "floorReply(");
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

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  if (argc != 2) {
    g_printerr("usage: vantorel-bench-floor <pages directory>\n");
    return 2;
  }
  pages_dir = argv[1];

  WebKitWebContext* context = webkit_web_context_get_default();
  webkit_web_context_register_uri_scheme(context, "floor", on_scheme_request, NULL, NULL);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, "floor");
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "floor");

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
