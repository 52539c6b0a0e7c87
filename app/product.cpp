// The product's configuration of the shell: the context compiled into this build, and the
// switches read from the environment (web automation, the inspector, GL compositing).
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/product.hpp"
#include "base/log.hpp"
#include "commands/builtin_groups.hpp"
#include "commands/opener_group.hpp"
#include "config/icons.hpp"
#include "config/package_identity.hpp"
#include "config/settings.hpp"
#include "content/asset_store.hpp"
#include "content/compiled_assets.hpp"

namespace vantorel {

bool asks_for_web_automation(const char* value) {
  return value != nullptr && std::string_view(value) == "true";
}

void add_product_groups(ShellConfig& config) {
  config.groups.push_back(opener_command_group());
  config.builtin_groups = builtin_command_groups();
}

ShellConfig product_shell_config() {
  ShellConfig config;
  add_product_groups(config);
  config.build_context = []() -> Result<AppContext> {
    SettingsRecord settings = VANTOREL_TRY(vantorel_settings());
    PackageIdentity identity = VANTOREL_TRY(package_identity(settings));
    return AppContext{std::move(settings),           std::move(identity),
                      default_window_icon_rgba(),    std::nullopt,
                      AssetStore(compiled_assets()), app_permission_table()};
  };
  // Read once, at start-up: every web view of the run is told the same.
  config.web_automation = asks_for_web_automation(std::getenv(kWebAutomationVariable));
  // The same strict reading for the inspector's switch: only "true" turns it on.
  config.inspector =
      compiled_look().inspector || asks_for_web_automation(std::getenv(kInspectorVariable));
  config.spelling = compiled_look().spelling;
  // How the engine paints: left to the machine unless the user says "on" or "off".
  const char* compositing = std::getenv(desktop::kGlCompositingVariable);
  if (auto user = desktop::read_gl_compositing_override(compositing)) {
    config.gl_compositing = *user;
  } else {
    log::warn(std::string(desktop::kGlCompositingVariable) + "=" + compositing +
              " is not one of on, off, auto; it is read as auto");
  }
  return config;
}

}  // namespace vantorel
