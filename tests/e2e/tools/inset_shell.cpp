// The shell of the HTTP test build with its window buttons set in by `trafficLightPosition`, read
// from the environment as "x,y" (VANTOREL_TEST_BUTTONS_AT), so the tests can see where the
// setting puts them.
#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>

#include "desktop_gtk/gtk_desktop.hpp"
#include "shell/run_shell.hpp"

int main() {
  const char* at = g_getenv("VANTOREL_TEST_BUTTONS_AT");
  double x = 0;
  double y = 0;
  if (at == nullptr || std::sscanf(at, "%lf,%lf", &x, &y) != 2) {
    std::fprintf(stderr, "set VANTOREL_TEST_BUTTONS_AT to \"x,y\"\n");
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
  config.build_context = [build = config.build_context, x, y]() {
    auto context = build();
    if (context) {
      for (auto& window : context->settings.app.windows)
        window.traffic_light_position = vantorel::Position{x, y};
    }
    return context;
  };
  return vantorel::run_shell(desktop, std::move(config));
}
