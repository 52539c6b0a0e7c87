// How the engine paints on a machine (desktop/gl_compositing.hpp): what the EGL device list says
// the machine has, what the user's override reads as, and the policy both give.
#include "desktop/gl_compositing.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace vantorel::desktop {
namespace {

TEST(GlCompositing, TheMachineAndTheOverrideGiveThePolicy) {
  struct Case {
    MachineGl machine;
    GlCompositingOverride user;
    GlCompositing expected;
  };
  using enum GlCompositingOverride;
  const std::vector<Case> cases = {
      // Left to the shell: no GPU, no GL compositing; a GPU, or a machine that could not be
      // probed, keeps the engine's own choice.
      {MachineGl::None, Auto, GlCompositing::Never},
      {MachineGl::Software, Auto, GlCompositing::Never},
      {MachineGl::Hardware, Auto, GlCompositing::EngineDefault},
      {MachineGl::Unknown, Auto, GlCompositing::EngineDefault},
      // The user's word wins on every machine.
      {MachineGl::None, On, GlCompositing::Always},
      {MachineGl::Software, On, GlCompositing::Always},
      {MachineGl::Hardware, On, GlCompositing::Always},
      {MachineGl::Unknown, On, GlCompositing::Always},
      {MachineGl::None, Off, GlCompositing::Never},
      {MachineGl::Software, Off, GlCompositing::Never},
      {MachineGl::Hardware, Off, GlCompositing::Never},
      {MachineGl::Unknown, Off, GlCompositing::Never},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(describe(c.machine)) + ", override " + std::string(describe(c.user)));
    EXPECT_EQ(decide_gl_compositing(c.machine, c.user), c.expected);
  }
}

TEST(GlCompositing, TheOverrideIsReadStrictly) {
  struct Case {
    const char* value;
    std::optional<GlCompositingOverride> expected;
  };
  const std::vector<Case> cases = {
      {nullptr, GlCompositingOverride::Auto},
      {"", GlCompositingOverride::Auto},
      {"auto", GlCompositingOverride::Auto},
      {"on", GlCompositingOverride::On},
      {"off", GlCompositingOverride::Off},
      // Anything else is reported by the caller and read as "auto", not guessed at.
      {"ON", std::nullopt},
      {"1", std::nullopt},
      {"true", std::nullopt},
      {"off ", std::nullopt},
      {"no", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value != nullptr ? c.value : "(unset)");
    EXPECT_EQ(read_gl_compositing_override(c.value), c.expected);
  }
}

TEST(GlCompositing, TheDeviceListSaysWhatGlTheMachineHas) {
  const std::string software = "EGL_MESA_device_software EGL_EXT_device_drm_render_node";
  const std::string gpu = "EGL_EXT_device_drm EGL_EXT_device_drm_render_node";
  const std::string nvidia = "EGL_NV_device_cuda EGL_EXT_device_drm";
  struct Case {
    const char* what;
    std::optional<std::vector<std::string>> devices;
    const char* forced_software;
    MachineGl expected;
  };
  const std::vector<Case> cases = {
      {"EGL cannot list devices", std::nullopt, nullptr, MachineGl::Unknown},
      {"no device", std::vector<std::string>{}, nullptr, MachineGl::None},
      {"Mesa's software device only", std::vector{software}, nullptr, MachineGl::Software},
      {"a GPU beside the software device", std::vector{software, gpu}, nullptr,
       MachineGl::Hardware},
      {"a GPU of another vendor", std::vector{nvidia}, nullptr, MachineGl::Hardware},
      {"a device with no extensions", std::vector<std::string>{""}, nullptr, MachineGl::Hardware},
      // The name must stand alone in the list, not inside a longer one.
      {"a longer name", std::vector<std::string>{"EGL_MESA_device_software_x"}, nullptr,
       MachineGl::Hardware},
      {"the software name last", std::vector<std::string>{"EGL_EXT_a EGL_MESA_device_software"},
       nullptr, MachineGl::Software},
      // LIBGL_ALWAYS_SOFTWARE, read as the GL library reads it.
      {"a GPU, software forced", std::vector{software, gpu}, "1", MachineGl::Software},
      {"a GPU, software forced (true)", std::vector{gpu}, "TRUE", MachineGl::Software},
      {"a GPU, software forced (y)", std::vector{gpu}, "y", MachineGl::Software},
      {"a GPU, the variable false", std::vector{gpu}, "0", MachineGl::Hardware},
      {"a GPU, the variable empty", std::vector{gpu}, "", MachineGl::Hardware},
      {"no device, software forced", std::vector<std::string>{}, "1", MachineGl::None},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(classify_gl_devices(c.devices, c.forced_software), c.expected);
  }
}

}  // namespace
}  // namespace vantorel::desktop
