/*
 * Support for tests that drive real GTK windows and web views. Creating a ScopedGtkTest patches
 * the two stream base classes, and from then on stream construction and finalisation adjust a
 * mutex-guarded map shared by the whole process, which live_instances reads. The spin functions
 * run the default main context on the calling thread, so queued callbacks and late releases get
 * their turn. The remaining helpers open windows, find widgets in them and clear a caller's
 * pointer when an object is finalised.
 */
#include "tests/gtk/gtk_test_support.hpp"

#include <gtest/gtest.h>
#include <webkit2/webkit2.h>

#include <string>

namespace vantorel::gtk {
namespace {

constexpr gint64 kHangGuardMicroseconds = 60 * G_USEC_PER_SEC;
constexpr gint64 kIdleMicroseconds = G_USEC_PER_SEC / 2;

// The watch hooks the construction and finalisation of the two stream base classes. Hooked
// before any stream class exists, every stream class inherits the hooks or chains up to them, so
// each stream object passes through both exactly once.
struct Hooked {
  GType base;
  void (*constructed)(GObject*);
  void (*finalize)(GObject*);
};
Hooked hooked[2];
// Keyed by the concrete type, not the base. A count can drop below zero: a stream made before the
// map is cleared and finalised afterwards takes its type from 0 to -1.
std::map<GType, long> live;
GMutex live_mutex;  // streams are also made and finalised on the engine's threads

// Only the two base classes are patched, so an object that is no input stream must be an output
// stream.
Hooked& hooks_of(GObject* object) {
  return g_type_is_a(G_OBJECT_TYPE(object), hooked[0].base) ? hooked[0] : hooked[1];
}

void counting_constructed(GObject* object) {
  {
    g_mutex_lock(&live_mutex);
    ++live[G_OBJECT_TYPE(object)];
    g_mutex_unlock(&live_mutex);
  }
  if (auto chain = hooks_of(object).constructed)
    chain(object);
}

void counting_finalize(GObject* object) {
  {
    g_mutex_lock(&live_mutex);
    --live[G_OBJECT_TYPE(object)];
    g_mutex_unlock(&live_mutex);
  }
  // Chaining up comes last, because the type is read from the object and it must not be touched
  // once finalised.
  hooks_of(object).finalize(object);
}

// Runs once per process. A second pass would save the counting functions as the originals, and
// they would then call themselves without end.
void install_watch() {
  static bool installed = false;
  if (installed)
    return;
  installed = true;
  const GType bases[] = {G_TYPE_INPUT_STREAM, G_TYPE_OUTPUT_STREAM};
  for (int i = 0; i < 2; ++i) {
    // This class reference is never released, so the patched class stays in place.
    auto* klass = G_OBJECT_CLASS(g_type_class_ref(bases[i]));
    hooked[i] = Hooked{bases[i], klass->constructed, klass->finalize};
    klass->constructed = counting_constructed;
    klass->finalize = counting_finalize;
  }
}

}  // namespace

ScopedGtkTest::ScopedGtkTest() {
  if (!gtk_init_check(nullptr, nullptr))
    ADD_FAILURE() << "no display: run this test under an X server";
  install_watch();
  g_mutex_lock(&live_mutex);
  live.clear();
  g_mutex_unlock(&live_mutex);
}

GtkWidget* ScopedGtkTest::window_holding(GtkWidget* widget) {
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 400, 300);
  gtk_container_add(GTK_CONTAINER(window), widget);
  gtk_widget_show_all(window);
  return window;
}

bool ScopedGtkTest::spin_until(const std::function<bool()>& done) {
  const gint64 give_up = g_get_monotonic_time() + kHangGuardMicroseconds;
  // A tick wakes the loop now and then, so the guard is checked even when nothing happens.
  const guint tick = g_timeout_add(
      50, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
  bool held = true;
  // The condition is tested before the first iteration, so one that already holds returns true
  // without running the loop.
  while (!done()) {
    if (g_get_monotonic_time() > give_up) {
      held = false;
      break;
    }
    g_main_context_iteration(nullptr, TRUE);
  }
  g_source_remove(tick);
  return held;
}

void ScopedGtkTest::spin_idle() {
  const gint64 until = g_get_monotonic_time() + kIdleMicroseconds;
  while (g_get_monotonic_time() < until) {
    while (g_main_context_pending(nullptr))
      g_main_context_iteration(nullptr, FALSE);
    // Reached when nothing is pending; the 10 ms pause avoids a busy wait while other threads
    // work.
    g_usleep(10000);
  }
}

std::map<std::string, long> ScopedGtkTest::live_instances() const {
  std::map<std::string, long> out;
  g_mutex_lock(&live_mutex);
  for (const auto& [type, count] : live) {
    if (count > 0)
      out[g_type_name(type)] = count;
  }
  g_mutex_unlock(&live_mutex);
  return out;
}

Result<desktop::WindowId> open_window(GtkDesktop& desktop, const std::string& title,
                                      desktop::WebviewOptions webview_options) {
  desktop::WindowOptions window_options;
  window_options.settings.title = title;
  const desktop::WindowId id = VANTOREL_TRY(desktop.create_window(window_options));
  // Replaces any label the caller set in the options.
  webview_options.label = title;
  VANTOREL_TRY(desktop.create_webview(id, std::move(webview_options)));
  return id;
}

Result<desktop::WindowId> open_blank_window(GtkDesktop& desktop, const std::string& title) {
  desktop::WebviewOptions webview_options;
  webview_options.url = "about:blank";
  return open_window(desktop, title, std::move(webview_options));
}

// The slot must stay valid until the object is finalised, since the callback writes to it then. An
// object has one such entry: watching it through a second slot nulls the first.
void watch_finalisation(GObject* object, GObject** slot) {
  *slot = object;
  g_object_set_data_full(object, "vantorel-test-finalised", slot,
                         [](gpointer data) { *static_cast<GObject**>(data) = nullptr; });
}

SignalArgumentWatch::SignalArgumentWatch(const char* signal, GObject** slot)
    // Signals can be looked up once their class exists.
    : view_class_(g_type_class_ref(WEBKIT_TYPE_WEB_VIEW)),
      signal_(g_signal_lookup(signal, WEBKIT_TYPE_WEB_VIEW)),
      hook_(g_signal_add_emission_hook(
          signal_, 0,
          [](GSignalInvocationHint*, guint count, const GValue* values, gpointer data) -> gboolean {
            auto** watched = static_cast<GObject**>(data);
            // values[0] is the view, so an argument exists only when count exceeds 1. A non-null
            // slot is left alone; once its object is finalised, the next emission fills it again.
            if (count > 1 && *watched == nullptr)
              watch_finalisation(G_OBJECT(g_value_get_object(&values[1])), watched);
            // TRUE keeps the hook installed for later emissions; FALSE would remove it.
            return TRUE;
          },
          slot, nullptr)) {}

SignalArgumentWatch::~SignalArgumentWatch() {
  g_signal_remove_emission_hook(signal_, hook_);
  g_type_class_unref(view_class_);
}

// Untitled windows are skipped, and if several share the title the last one listed wins.
GtkWidget* toplevel_titled(const char* title) {
  GtkWidget* found = nullptr;
  GList* toplevels = gtk_window_list_toplevels();
  for (GList* w = toplevels; w != nullptr; w = w->next) {
    const char* t = gtk_window_get_title(GTK_WINDOW(w->data));
    if (t != nullptr && std::string(t) == title)
      found = GTK_WIDGET(w->data);
  }
  // Frees only the list; the windows in it are not owned here.
  g_list_free(toplevels);
  return found;
}

void find_web_view(GtkWidget* widget, gpointer out) {
  if (WEBKIT_IS_WEB_VIEW(widget)) {
    *static_cast<WebKitWebView**>(out) = WEBKIT_WEB_VIEW(widget);
  } else if (GTK_IS_CONTAINER(widget)) {
    // Unlike foreach, forall also visits internal children. With no web view found, *out is left
    // untouched, so callers set it to null first.
    gtk_container_forall(GTK_CONTAINER(widget), find_web_view, out);
  }
}

}  // namespace vantorel::gtk
