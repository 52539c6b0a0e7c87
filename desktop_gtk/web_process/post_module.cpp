// The page side of the post, in the shell's module of WebKit's web processes.
//
// WebKit's own script message handlers tell the desktop neither which frame posted nor which
// document it held, and the view's URL moves on before the old document is gone. So the post
// lives here, in the process that runs the page: each top-level document gets a window.ipc whose
// postMessage sends the text to the desktop with the URL of the document that posted (read when
// it posts, in a script world of the module's own) and a number that names the document. Scripts
// the desktop runs for a document come back with that number and run only while that document is
// still the one on show.
//
// A document can come back: the back/forward cache keeps a page that was left and shows it again,
// in the same process or, after a process swap, in the one it ran in, without a new window object.
// Its number then comes back with it, and the desktop hears that it is on show again.
#include <webkit2/webkit-web-extension.h>

#include <cstdint>
#include <map>

#include "desktop_gtk/post_protocol.hpp"
#include "desktop_gtk/user_data.hpp"
#include "desktop_gtk/web_process/module_parts.hpp"

namespace {

namespace protocol = vantorel::gtk::post_protocol;
using vantorel::gtk::free_user_data;
using vantorel::gtk::new_user_data;

// The document each main frame shows, by its number; and each frame's number.
std::map<std::uint64_t, WebKitFrame*> documents;
constexpr const char* kDocumentKey = "vantorel-document";

std::uint64_t fresh_document_number() {
  // Random, not counted: a number must never name a document of another web process, which a
  // counter restarting in each process would.
  std::uint64_t number = 0;
  while (number == 0 || documents.count(number) != 0)
    number = (static_cast<std::uint64_t>(g_random_int()) << 32) | g_random_int();
  return number;
}

std::uint64_t document_of(WebKitFrame* frame) {
  auto* stored = static_cast<std::uint64_t*>(g_object_get_data(G_OBJECT(frame), kDocumentKey));
  return stored != nullptr ? *stored : 0;
}

void forget_frame(gpointer number, GObject*) {
  documents.erase(*static_cast<std::uint64_t*>(number));
}

// A world of the module's own, whose prototypes and globals no page script can reach.
WebKitScriptWorld* own_world = nullptr;

// The URL of the document the frame shows, read in the module's own world. The frame's URI is
// not it: during a navigation it already names the target while the old document still runs.
// Caller frees the result; null when it cannot be read.
char* document_url(WebKitFrame* frame) {
  JSCContext* context = webkit_frame_get_js_context_for_script_world(frame, own_world);
  JSCValue* url = jsc_context_evaluate(context, "document.URL", -1);
  char* text = url != nullptr && jsc_value_is_string(url) ? jsc_value_to_string(url) : nullptr;
  if (url != nullptr)
    g_object_unref(url);
  jsc_context_clear_exception(context);
  g_object_unref(context);
  return text;
}

struct Poster {
  WebKitWebPage* page;
  WebKitFrame* frame;
  std::uint64_t document;
};

// window.ipc.postMessage: only texts are sent, and only while this document is the frame's.
void post(GPtrArray* arguments, Poster* poster) {
  if (arguments->len < 1 || document_of(poster->frame) != poster->document)
    return;
  auto* value = static_cast<JSCValue*>(g_ptr_array_index(arguments, 0));
  if (!jsc_value_is_string(value))
    return;
  char* url = document_url(poster->frame);
  if (url == nullptr)
    return;
  GBytes* text = jsc_value_to_string_as_bytes(value);
  GVariant* parameters =
      g_variant_new("(st@ay)", url, poster->document,
                    g_variant_new_from_bytes(G_VARIANT_TYPE_BYTESTRING, text, TRUE));
  g_bytes_unref(text);
  g_free(url);
  webkit_web_page_send_message_to_view(poster->page,
                                       webkit_user_message_new(protocol::kPosted, parameters),
                                       nullptr, nullptr, nullptr);
}

void define_post(JSCContext* context, WebKitWebPage* page, WebKitFrame* frame,
                 std::uint64_t document) {
  auto* poster = new_user_data<Poster>(Poster{page, frame, document});
  JSCValue* post_function = jsc_value_new_function_variadic(
      context, "postMessage", G_CALLBACK(post), poster, free_user_data<Poster>, G_TYPE_NONE);
  JSCValue* ipc = jsc_value_new_object(context, nullptr, nullptr);
  jsc_value_object_set_property(ipc, "postMessage", post_function);
  // Frozen, and defined without attributes: read-only, not enumerable, not configurable.
  JSCValue* object_constructor = jsc_context_get_value(context, "Object");
  JSCValue* frozen = jsc_value_object_invoke_method(object_constructor, "freeze", JSC_TYPE_VALUE,
                                                    ipc, G_TYPE_NONE);
  JSCValue* window = jsc_context_get_global_object(context);
  jsc_value_object_define_property_data(window, "ipc", static_cast<JSCValuePropertyFlags>(0),
                                        frozen);
  g_object_unref(window);
  g_object_unref(frozen);
  g_object_unref(object_constructor);
  g_object_unref(ipc);
  g_object_unref(post_function);
}

// Makes the document with this number the frame's, and tells the desktop it is on show.
void show_document(WebKitWebPage* page, WebKitFrame* frame, std::uint64_t number) {
  auto* stored = static_cast<std::uint64_t*>(g_object_get_data(G_OBJECT(frame), kDocumentKey));
  if (stored == nullptr) {
    stored = new_user_data<std::uint64_t>(0);
    g_object_set_data_full(G_OBJECT(frame), kDocumentKey, stored, free_user_data<std::uint64_t>);
    g_object_weak_ref(G_OBJECT(frame), forget_frame, stored);
  }
  documents.erase(*stored);
  *stored = number;
  documents[number] = frame;

  char* url = document_url(frame);
  GVariant* parameters =
      g_variant_new(protocol::kDocumentBeginsFormat, url != nullptr ? url : "", number);
  g_free(url);
  webkit_web_page_send_message_to_view(
      page, webkit_user_message_new(protocol::kDocumentBegins, parameters), nullptr, nullptr,
      nullptr);
}

// The document restored from the back/forward cache keeps the listeners of its window, this
// one among them: registered in the module's own world, where no page script reaches it, and
// before any page script, so it runs first. Only the engine's own pageshow counts.
void watch_for_restore(WebKitWebPage* page, WebKitFrame* frame, std::uint64_t number) {
  JSCContext* context = webkit_frame_get_js_context_for_script_world(frame, own_world);
  auto* shown = new_user_data<Poster>(Poster{page, frame, number});
  JSCValue* restored =
      jsc_value_new_function(context, nullptr, G_CALLBACK(+[](Poster* document) {
                               show_document(document->page, document->frame, document->document);
                             }),
                             shown, free_user_data<Poster>, G_TYPE_NONE, 0);
  JSCValue* watch = jsc_context_evaluate(context,
                                         "(restored) => addEventListener('pageshow', (event) => {"
                                         "  if (event.isTrusted && event.persisted) restored();"
                                         "}, true)",
                                         -1);
  if (watch != nullptr && jsc_value_is_function(watch)) {
    JSCValue* result = jsc_value_function_call(watch, JSC_TYPE_VALUE, restored, G_TYPE_NONE);
    if (result != nullptr)
      g_object_unref(result);
  }
  if (watch != nullptr)
    g_object_unref(watch);
  g_object_unref(restored);
  jsc_context_clear_exception(context);
  g_object_unref(context);
}

// A new document in a frame (its window object is fresh): main frames get a number and the
// post; frames inside them get neither.
void on_window_object_cleared(WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* frame,
                              gpointer) {
  if (!webkit_frame_is_main_frame(frame))
    return;
  const std::uint64_t number = fresh_document_number();
  JSCContext* context = webkit_frame_get_js_context_for_script_world(frame, world);
  define_post(context, page, frame, number);
  g_object_unref(context);
  watch_for_restore(page, frame, number);
  show_document(page, frame, number);
}

gboolean on_page_message(WebKitWebPage*, WebKitUserMessage* message, gpointer) {
  if (g_strcmp0(webkit_user_message_get_name(message), protocol::kEvaluate) != 0)
    return FALSE;
  GVariant* parameters = webkit_user_message_get_parameters(message);
  if (parameters == nullptr ||
      !g_variant_is_of_type(parameters, G_VARIANT_TYPE(protocol::kEvaluateFormat)))
    return TRUE;
  guint64 document = 0;
  const char* script = nullptr;
  g_variant_get(parameters, "(t&s)", &document, &script);
  auto found = documents.find(document);
  if (found == documents.end() || document_of(found->second) != document)
    return TRUE;  // that document is gone: the script is dropped
  JSCContext* context = webkit_frame_get_js_context(found->second);
  JSCValue* result = jsc_context_evaluate(context, script, -1);
  if (result != nullptr)
    g_object_unref(result);
  jsc_context_clear_exception(context);
  g_object_unref(context);
  return TRUE;
}

void on_page_created(WebKitWebExtension*, WebKitWebPage* page, gpointer) {
  g_signal_connect(page, "user-message-received", G_CALLBACK(on_page_message), nullptr);
}

}  // namespace

void vantorel::gtk::web_process::start_post(WebKitWebExtension* extension) {
  own_world = webkit_script_world_new();
  g_signal_connect(webkit_script_world_get_default(), "window-object-cleared",
                   G_CALLBACK(on_window_object_cleared), nullptr);
  g_signal_connect(extension, "page-created", G_CALLBACK(on_page_created), nullptr);
}
