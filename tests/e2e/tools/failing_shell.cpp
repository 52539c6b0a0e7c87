// The shell of the HTTP test build opening another panel URL on another ground, both read from
// the environment: VANTOREL_TEST_PANEL_URL (a host that does not resolve, a closed port, a server
// with a certificate the shell does not trust) and VANTOREL_TEST_GROUND ("r,g,b"), so the tests
// can see the failure page for each failure and on more than one ground.
#include <gtk/gtk.h>

#include <cstdio>
#include <string>

#include "app/run_shell.hpp"
#include "desktop_gtk/gtk_desktop.hpp"

int main() {
  const char* url = g_getenv("VANTOREL_TEST_PANEL_URL");
  const char* ground = g_getenv("VANTOREL_TEST_GROUND");
  unsigned red = 0;
  unsigned green = 0;
  unsigned blue = 0;
  if (url == nullptr || ground == nullptr ||
      std::sscanf(ground, "%u,%u,%u", &red, &green, &blue) != 3 || red > 255 || green > 255 ||
      blue > 255) {
    std::fprintf(stderr, "set VANTOREL_TEST_PANEL_URL and VANTOREL_TEST_GROUND (\"r,g,b\")\n");
    return 2;
  }
  if (!gtk_init_check(nullptr, nullptr))
    return 101;
  vantorel::gtk::GtkDesktop desktop;
  const auto instance = desktop.register_instance();
  if (!instance) {
    std::fprintf(stderr, "%s\n", instance.error().message.c_str());
    return 101;
  }
  if (*instance == vantorel::gtk::GtkDesktop::Instance::Secondary)
    return 0;
  vantorel::ShellConfig config = vantorel::product_shell_config();
  const vantorel::Color colour{static_cast<std::uint8_t>(red), static_cast<std::uint8_t>(green),
                               static_cast<std::uint8_t>(blue), 255};
  config.build_context = [build = config.build_context, panel = std::string(url), colour]() {
    auto context = build();
    if (context) {
      for (auto& window : context->settings.app.windows) {
        window.url = vantorel::ExternalUrl{panel};
        window.background_color = colour;
      }
    }
    return context;
  };
  return vantorel::run_shell(desktop, std::move(config));
}
