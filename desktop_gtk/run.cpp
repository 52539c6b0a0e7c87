// The product's entry on this desktop: open the display, become the session's instance of the
// application (or reopen the one already running), then run the shell.
#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/run_shell.hpp"
#include "base/exit_status.hpp"
#include "base/log.hpp"
#include "config/icons.hpp"
#include "config/settings.hpp"
#include "desktop_gtk/gobject_ptr.hpp"
#include "desktop_gtk/gtk_desktop.hpp"
#include "desktop_gtk/run.hpp"

namespace {

// Every window of the application shows the application's icon unless it has its own: the
// installed one from the icon theme, at every size it was installed in (so the task bar and the
// window switcher draw it sharp at any scale), else the compiled-in 32-pixel one.
void set_default_window_icon() {
  const std::string id(vantorel::application_id());
  if (gtk_icon_theme_has_icon(gtk_icon_theme_get_default(), id.c_str())) {
    gtk_window_set_default_icon_name(id.c_str());
    return;
  }
  const auto rgba = vantorel::default_window_icon_rgba();
  auto icon = vantorel::gtk::GObjectPtr<GdkPixbuf>::adopt(gdk_pixbuf_new_from_data(
      rgba.data(), GDK_COLORSPACE_RGB, TRUE, 8, vantorel::kDefaultWindowIconSize,
      vantorel::kDefaultWindowIconSize, vantorel::kDefaultWindowIconSize * 4, nullptr, nullptr));
  if (icon)
    gtk_window_set_default_icon(icon.get());
}

}  // namespace

void vantorel::run() {
  if (!gtk_init_check(nullptr, nullptr)) {
    const char* display = g_getenv("DISPLAY");
    std::fprintf(stderr,
                 "Vantorel cannot open the display%s%s: it needs a running graphical session "
                 "(DISPLAY or WAYLAND_DISPLAY)\n",
                 display != nullptr ? " " : "", display != nullptr ? display : "");
    std::exit(kExitFailure);
  }
  set_default_window_icon();
  log::debug("start: the display is open");

  ShellConfig config = product_shell_config();
  // Not destroyed: the process ends from inside std::exit, with the windows and web views as
  // they are, which spares tearing WebKit down just before the process goes anyway.
  gtk::GtkDesktop desktop;
  // A copy started for web automation (a WebDriver's) must drive a window of its own: it does
  // not hand itself over to a running instance.
  const auto instance = desktop.register_instance(!config.web_automation);
  if (!instance) {
    std::fprintf(stderr, "Vantorel %s\n", instance.error().message.c_str());
    std::exit(kExitFailure);
  }
  if (*instance == gtk::GtkDesktop::Instance::Secondary) {
    if (config.web_automation) {
      std::fprintf(stderr,
                   "Vantorel already runs on this session bus (as %s), and web automation needs "
                   "a copy of its own: quit the running Vantorel, or give the WebDriver a session "
                   "bus of its own (dbus-run-session; see docs/webdriver.md)\n",
                   std::string(application_id()).c_str());
      std::exit(kExitFailure);
    }
    // The running instance was asked to reopen; this launch has nothing more to do.
    log::debug("start: another instance runs on this session bus; it was asked to reopen");
    std::exit(kExitNormal);
  }
  log::debug("start: registered on the session bus as " + std::string(application_id()));
  std::exit(run_shell(desktop, std::move(config)));
}
