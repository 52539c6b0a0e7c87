// How the engine paints a page, decided from what GL the machine has and the user's override.
// With a GPU the engine composites the page's layers with GL, as it does by default. Without one
// (no GL at all, or only a renderer that draws on the CPU, such as llvmpipe) GL compositing is
// done on the CPU too and costs memory for little: the web process then holds the software
// renderer's buffers besides the page's. There the page is painted without GL compositing.
// The desktop lists what its GL library reports and converts the answer to its engine's
// setting; what the report means and what follows from it is decided here.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantorel::desktop {

// What GL the machine offers the engine.
enum class MachineGl {
  Unknown,   // it could not be learnt: the engine's default stands
  None,      // no GL device at all
  Software,  // only renderers that draw on the CPU (llvmpipe, softpipe, swrast)
  Hardware,  // a GPU
};

// The user's override, read from kGlCompositingVariable.
enum class GlCompositingOverride { Auto, On, Off };

// How the engine is told to paint.
enum class GlCompositing {
  EngineDefault,  // the engine decides (it composites with GL where it can)
  Always,         // composite with GL
  Never,          // paint without GL compositing
};

// The environment variable of the override: "on", "off" or "auto", exactly; unset or empty is
// "auto". Read once, when the program starts.
inline constexpr const char* kGlCompositingVariable = "VANTOREL_GL_COMPOSITING";

// The override a value of that variable (null when unset) asks for; none for a value that is
// not one of the three, which the caller reports and reads as "auto".
std::optional<GlCompositingOverride> read_gl_compositing_override(const char* value);

// The GL devices of the machine as EGL lists them: one entry per device, its extension string.
// None when EGL cannot list devices (it lacks device enumeration). `forced_software` is the value
// of the GL library's LIBGL_ALWAYS_SOFTWARE (null when unset): when it is true, even a GPU's
// device renders on the CPU.
MachineGl classify_gl_devices(const std::optional<std::vector<std::string>>& device_extensions,
                              const char* forced_software);

GlCompositing decide_gl_compositing(MachineGl machine, GlCompositingOverride user);

// Words for the debug record.
std::string_view describe(MachineGl machine);
std::string_view describe(GlCompositing compositing);
std::string_view describe(GlCompositingOverride user);

}  // namespace vantorel::desktop
