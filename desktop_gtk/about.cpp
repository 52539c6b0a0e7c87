#include "desktop_gtk/about.hpp"

namespace vantorel::gtk {
namespace {

GtkWidget* open_dialog = nullptr;

}  // namespace

void show_about_dialog(GtkWindow* parent, const desktop::AboutInfo& info) {
  if (open_dialog == nullptr) {
    open_dialog = gtk_about_dialog_new();
    g_signal_connect(open_dialog, "response", G_CALLBACK(gtk_widget_destroy), nullptr);
    g_signal_connect(open_dialog, "destroy",
                     G_CALLBACK(+[](GtkWidget*, gpointer) noexcept { open_dialog = nullptr; }),
                     nullptr);
  }
  GtkAboutDialog* about = GTK_ABOUT_DIALOG(open_dialog);
  // What is absent stays absent: no empty copyright line, no made-up version.
  gtk_about_dialog_set_program_name(about, info.name ? info.name->c_str() : nullptr);
  std::string version;
  if (info.short_version && info.version && *info.short_version != *info.version) {
    version = *info.short_version + " (" + *info.version + ")";
  } else if (info.version) {
    version = *info.version;
  } else if (info.short_version) {
    version = *info.short_version;
  }
  gtk_about_dialog_set_version(about, version.empty() ? nullptr : version.c_str());
  gtk_about_dialog_set_copyright(about, info.copyright ? info.copyright->c_str() : nullptr);
  gtk_about_dialog_set_comments(about, info.credits ? info.credits->c_str() : nullptr);
  // The window icon of the application stands for the logo, as the desktop's default.
  gtk_about_dialog_set_logo_icon_name(about, nullptr);
  gtk_window_set_transient_for(GTK_WINDOW(open_dialog), parent);
  gtk_window_present(GTK_WINDOW(open_dialog));
}

}  // namespace vantorel::gtk
