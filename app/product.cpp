// The product's configuration of the shell: the context compiled into this build.
#include "app/icons.hpp"
#include "app/package_identity.hpp"
#include "app/run_shell.hpp"
#include "app/settings.hpp"
#include "window/asset_store.hpp"
#include "window/compiled_assets.hpp"

namespace vantorel {

ShellConfig product_shell_config() {
  ShellConfig config;
  config.build_context = []() -> Result<AppContext> {
    auto settings = vantorel_settings();
    if (!settings)
      return settings.error();
    auto identity = package_identity(*settings);
    if (!identity)
      return identity.error();
    return AppContext{std::move(*settings), std::move(*identity), default_window_icon_rgba(),
                      std::nullopt, AssetStore(compiled_assets())};
  };
  return config;
}

}  // namespace vantorel
