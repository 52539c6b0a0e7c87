/*
 * Finds out which GL the machine has and turns that, together with the user's override, into a
 * hardware acceleration policy for WebKit. The extension strings of the EGL devices and the
 * LIBGL_ALWAYS_SOFTWARE variable go to the core's classifier, and its answer stays in a static for
 * the rest of the process. The policy function passes that answer on to the core's decision and
 * maps the result to WebKit's enum.
 */
#include "desktop_gtk/gl_probe.hpp"

#include <epoxy/egl.h>
#include <glib.h>

#include <array>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "base/log.hpp"
#include "desktop_gtk/main_thread.hpp"

namespace vantorel::gtk {
namespace {

// The extension string of every EGL device, none when EGL cannot list them. EGL's client
// extensions are asked first: without them the device functions are not there to call.
std::optional<std::vector<std::string>> egl_device_extensions() {
  if (!epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_EXT_device_enumeration") ||
      !epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_EXT_device_query")) {
    return std::nullopt;
  }
  EGLint count = 0;
  // With no array to fill, this call only asks how many devices there are, so the vector can be
  // sized before the second call.
  if (eglQueryDevicesEXT(0, nullptr, &count) != EGL_TRUE || count < 0)
    return std::nullopt;
  std::vector<EGLDeviceEXT> devices(static_cast<std::size_t>(count));
  if (count > 0 && eglQueryDevicesEXT(count, devices.data(), &count) != EGL_TRUE)
    return std::nullopt;
  // The second call writes back how many devices it filled in, which may be fewer than asked for.
  // No devices gives an empty list, which is distinct from nullopt.
  devices.resize(static_cast<std::size_t>(count));
  std::vector<std::string> extensions;
  for (EGLDeviceEXT device : devices) {
    const char* list = eglQueryDeviceStringEXT(device, EGL_EXTENSIONS);
    // A null string becomes an empty one, as std::string cannot be built from null; three devices
    // thus always give three entries.
    extensions.emplace_back(list != nullptr ? list : "");
  }
  return extensions;
}

}  // namespace

desktop::MachineGl machine_gl() {
  expect_main_thread();
  static const desktop::MachineGl machine = [] {
    const gint64 start = g_get_monotonic_time();
    const auto found =
        desktop::classify_gl_devices(egl_device_extensions(), g_getenv("LIBGL_ALWAYS_SOFTWARE"));
    std::array<char, 32> took{};
    // The clock counts microseconds, so 1234 of them print as "1.23 ms".
    std::snprintf(took.data(), took.size(), "%.2f ms",
                  static_cast<double>(g_get_monotonic_time() - start) / 1000.0);
    log::debug("start: the machine has " + std::string(desktop::describe(found)) +
               " (EGL listed its devices in " + took.data() + ")");
    return found;
  }();
  return machine;
}

std::optional<WebKitHardwareAccelerationPolicy> acceleration_policy(
    desktop::GlCompositingOverride user) {
  // The machine is only probed when the user left the choice to it.
  const desktop::GlCompositing compositing = desktop::decide_gl_compositing(
      user == desktop::GlCompositingOverride::Auto ? machine_gl() : desktop::MachineGl::Unknown,
      user);
  static bool logged = false;
  // The exchange returns the old value, so just the first call sees false and logs.
  if (!std::exchange(logged, true)) {
    log::debug("start: the engine " + std::string(desktop::describe(compositing)) + " (" +
               desktop::kGlCompositingVariable + "=" + std::string(desktop::describe(user)) + ")");
  }
  switch (compositing) {
    case desktop::GlCompositing::Always:
      return WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS;
    case desktop::GlCompositing::Never:
      return WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER;
    case desktop::GlCompositing::EngineDefault:
      break;
  }
  return std::nullopt;
}

}  // namespace vantorel::gtk
