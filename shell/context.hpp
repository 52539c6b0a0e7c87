// The application context: the compiled-in data the running application is made from. It is
// built once at start-up, on a thread of its own, and then moved into the application.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <span>

#include "base/result.hpp"
#include "bridge/permission_table.hpp"
#include "config/package_identity.hpp"
#include "config/settings.hpp"
#include "content/asset_store.hpp"

namespace vantorel {

struct AppContext {
  SettingsRecord settings;
  PackageIdentity identity;
  // 32 x 32 straight RGBA.
  std::span<const std::uint8_t> default_window_icon;
  // This application has none.
  std::optional<std::span<const std::uint8_t>> app_icon;
  AssetStore assets;
  // Which page may call which command; nothing is granted unless the builder says so.
  PermissionTable permissions;
};

using ContextBuilder = std::function<Result<AppContext>()>;

// The context holds large compiled-in tables, so it is built on a thread with an explicit
// stack of this size rather than on whatever stack the caller has.
inline constexpr std::size_t kContextStackSize = std::size_t{8} * 1024 * 1024;

// The line written after the building thread's own report when the build fails.
inline constexpr const char* kContextPanicLine =
    "the generated Vantorel context panicked during creation";

// Runs `build` on a new thread with the given stack size and waits for it. On failure the
// messages are already written to `err` and nothing is returned:
// - the thread cannot be made: "unable to create thread with 8MiB stack: <OS error>";
// - the build fails or throws: the thread's report, then kContextPanicLine.
std::optional<AppContext> build_context_on_thread(const ContextBuilder& build,
                                                  std::size_t stack_size, std::ostream& err);

}  // namespace vantorel
