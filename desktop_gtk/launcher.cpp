/*
 * Builds launcher command lines, looks up desktop entries and asks the file manager to show items.
 * The two command functions only assemble argument lists for someone else to run, while
 * find_desktop_entry and show_items do their work before returning: one searches the installed
 * applications, the other waits for a D-Bus reply.
 */
#include "desktop_gtk/launcher.hpp"

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

#include "desktop_gtk/gobject_ptr.hpp"

namespace vantorel::gtk {

std::vector<std::string> default_launcher_command(const std::string& target) {
  return {"xdg-open", target};
}

std::vector<std::string> application_launcher_command(const std::string& desktop_entry,
                                                      const std::string& target) {
  return {"gio", "launch", desktop_entry, target};
}

std::string find_desktop_entry(const std::string& application) {
  const std::string id = application.ends_with(".desktop") ? application : application + ".desktop";
  if (auto info = GObjectPtr<GDesktopAppInfo>::adopt(g_desktop_app_info_new(id.c_str()))) {
    if (const char* file = g_desktop_app_info_get_filename(info.get()))
      return file;
  }
  GList* all = g_app_info_get_all();
  std::string found;
  for (GList* item = all; item != nullptr; item = item->next) {
    auto* info = static_cast<GAppInfo*>(item->data);
    const char* name = g_app_info_get_name(info);
    // The first match is kept while the loop runs on to the end. A match without a file leaves
    // found empty, so a later entry of the same name can still supply one.
    if (found.empty() && G_IS_DESKTOP_APP_INFO(info) && name != nullptr && application == name) {
      if (const char* file = g_desktop_app_info_get_filename(G_DESKTOP_APP_INFO(info)))
        found = file;
    }
  }
  g_list_free_full(all, g_object_unref);
  return found;
}

Result<void> show_items(const std::vector<std::string>& uris) {
  GError* raw_error = nullptr;
  auto bus =
      GObjectPtr<GDBusConnection>::adopt(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &raw_error));
  GErrorPtr error(raw_error);
  if (!bus)
    return fail(error ? error->message : "no session bus");
  GVariantBuilder items;
  g_variant_builder_init(&items, G_VARIANT_TYPE("as"));
  for (const auto& uri : uris)
    g_variant_builder_add(&items, "s", uri.c_str());
  // The call takes over the floating argument tuple, and building that tuple ends the items
  // builder. raw_error is still null after the successful bus lookup, as GLib requires of an error
  // location.
  GVariant* reply = g_dbus_connection_call_sync(
      bus.get(), "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
      "org.freedesktop.FileManager1", "ShowItems", g_variant_new("(ass)", &items, ""), nullptr,
      G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &raw_error);
  error.reset(raw_error);
  if (reply == nullptr)
    return fail(error ? error->message : "ShowItems failed");
  g_variant_unref(reply);
  return {};
}

}  // namespace vantorel::gtk
