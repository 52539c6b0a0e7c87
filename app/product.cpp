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
    SettingsRecord settings = VANTOREL_TRY(vantorel_settings());
    PackageIdentity identity = VANTOREL_TRY(package_identity(settings));
    return AppContext{std::move(settings), std::move(identity), default_window_icon_rgba(),
                      std::nullopt, AssetStore(compiled_assets())};
  };
  return config;
}

}  // namespace vantorel
