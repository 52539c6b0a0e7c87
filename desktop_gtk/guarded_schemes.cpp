/*
 * Keeps, for each web context, a table from scheme to sender rules and passes it to web processes
 * as they are launched. The first guard_scheme call for a context makes the table and connects the
 * signal handler; later calls find the same table through the context's data. The handler
 * serialises whatever the table holds at that moment, so a scheme added afterwards reaches only
 * the processes launched after it.
 */
#include "desktop_gtk/guarded_schemes.hpp"

#include <map>

#include "desktop_gtk/main_thread.hpp"
#include "desktop_gtk/scheme_guard_protocol.hpp"
#include "desktop_gtk/user_data.hpp"

namespace vantorel::gtk {
namespace {

namespace protocol = scheme_guard_protocol;

// The guarded schemes of one context, by their word.
using Guards = std::map<std::string, desktop::OriginRules>;
constexpr const char* kGuardsKey = "vantorel-guarded-schemes";

GVariant* guards_data(const Guards& guards) {
  GVariantBuilder entries;
  g_variant_builder_init(&entries, G_VARIANT_TYPE(protocol::kGuardedSchemesFormat));
  for (const auto& [scheme, rules] : guards) {
    GVariantBuilder custom;
    // Adding the tuple below ends this inner builder and takes its contents, so each scheme needs
    // a fresh one.
    g_variant_builder_init(&custom, G_VARIANT_TYPE_STRING_ARRAY);
    for (const std::string& custom_scheme : rules.custom_schemes)
      g_variant_builder_add(&custom, "s", custom_scheme.c_str());
    g_variant_builder_add(&entries, "(ssas)", scheme.c_str(), rules.base_url.c_str(), &custom);
  }
  return g_variant_builder_end(&entries);
}

// Each web process is told the guards as they stand when it is launched.
void on_initialize_web_extensions(WebKitWebContext* context, gpointer data) noexcept {
  // The builder's result is a floating reference; sinking it gives this function a hold of its own
  // for the unref below to release.
  GVariant* guards = g_variant_ref_sink(guards_data(*static_cast<const Guards*>(data)));
  webkit_web_context_set_web_extensions_initialization_user_data(context, guards);
  g_variant_unref(guards);
}

}  // namespace

void guard_scheme(WebKitWebContext* context, const std::string& scheme,
                  const desktop::OriginRules& senders) {
  expect_main_thread();
  auto* guards = static_cast<Guards*>(g_object_get_data(G_OBJECT(context), kGuardsKey));
  if (guards == nullptr) {
    // The handler owns the table; the context's data only finds it.
    guards = new_user_data<Guards>();
    g_signal_connect_data(
        context, "initialize-web-extensions", G_CALLBACK(on_initialize_web_extensions), guards,
        [](gpointer data, GClosure*) { free_user_data<Guards>(data); },
        static_cast<GConnectFlags>(0));
    g_object_set_data(G_OBJECT(context), kGuardsKey, guards);
  }
  guards->emplace(scheme, senders);
}

}  // namespace vantorel::gtk
