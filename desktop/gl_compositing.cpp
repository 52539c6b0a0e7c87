/*
 * Turns a device listing and the user's setting into one painting choice. The override text is
 * parsed to an enum, the devices are classified from their extension strings, and
 * decide_gl_compositing joins the two, with an explicit on or off winning over the machine. The
 * functions keep no state between calls, and the describe overloads put the results into words.
 */
#include "desktop/gl_compositing.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

namespace vantorel::desktop {
namespace {

// The extension Mesa gives its device that renders on the CPU.
constexpr std::string_view kSoftwareDevice = "EGL_MESA_device_software";

bool has_extension(std::string_view extensions, std::string_view name) {
  std::size_t start = 0;
  while (start < extensions.size()) {
    // The last word has no space after it: find gives npos, which min cuts to the size, and start
    // then passes the end and stops the loop. Whole words are compared, so a longer name that
    // begins with this one does not match.
    const std::size_t end = std::min(extensions.find(' ', start), extensions.size());
    if (extensions.substr(start, end - start) == name)
      return true;
    start = end + 1;
  }
  return false;
}

// The GL library reads the variable as a boolean: "1", "true", "yes" or "y" in any case.
bool true_in_gl_library(const char* value) {
  if (value == nullptr)
    return false;
  std::string lower(value);
  std::ranges::transform(lower, lower.begin(),
                         [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  constexpr std::array<std::string_view, 4> kTrue = {"1", "true", "yes", "y"};
  return std::ranges::find(kTrue, lower) != kTrue.end();
}

}  // namespace

std::optional<GlCompositingOverride> read_gl_compositing_override(const char* value) {
  // Checked first, since a string_view cannot be built from a null pointer.
  if (value == nullptr)
    return GlCompositingOverride::Auto;
  const std::string_view text(value);
  if (text.empty() || text == "auto")
    return GlCompositingOverride::Auto;
  if (text == "on")
    return GlCompositingOverride::On;
  if (text == "off")
    return GlCompositingOverride::Off;
  return std::nullopt;
}

MachineGl classify_gl_devices(const std::optional<std::vector<std::string>>& device_extensions,
                              const char* forced_software) {
  if (!device_extensions)
    return MachineGl::Unknown;
  if (device_extensions->empty())
    return MachineGl::None;
  // One device without the software extension is enough: a GPU listed beside Mesa's CPU device
  // still gives Hardware, unless forced_software is true.
  const bool gpu = std::ranges::any_of(*device_extensions, [](const std::string& extensions) {
    return !has_extension(extensions, kSoftwareDevice);
  });
  return gpu && !true_in_gl_library(forced_software) ? MachineGl::Hardware : MachineGl::Software;
}

GlCompositing decide_gl_compositing(MachineGl machine, GlCompositingOverride user) {
  switch (user) {
    case GlCompositingOverride::On:
      return GlCompositing::Always;
    case GlCompositingOverride::Off:
      return GlCompositing::Never;
    case GlCompositingOverride::Auto:
      break;
  }
  switch (machine) {
    case MachineGl::None:
    case MachineGl::Software:
      return GlCompositing::Never;
    case MachineGl::Hardware:
    // A failed listing does not prove that a GPU is missing, so Unknown keeps the engine's
    // default.
    case MachineGl::Unknown:
      break;
  }
  return GlCompositing::EngineDefault;
}

std::string_view describe(MachineGl machine) {
  switch (machine) {
    case MachineGl::None:
      return "no GL device";
    case MachineGl::Software:
      return "only a software GL renderer";
    case MachineGl::Hardware:
      return "a GPU";
    case MachineGl::Unknown:
      break;
  }
  return "GL devices that could not be listed";
}

std::string_view describe(GlCompositing compositing) {
  switch (compositing) {
    case GlCompositing::Always:
      return "composites with GL";
    case GlCompositing::Never:
      return "paints without GL compositing";
    case GlCompositing::EngineDefault:
      break;
  }
  return "keeps the engine's default";
}

// The words are those read_gl_compositing_override accepts, so each reads back as the same value.
std::string_view describe(GlCompositingOverride user) {
  switch (user) {
    case GlCompositingOverride::On:
      return "on";
    case GlCompositingOverride::Off:
      return "off";
    case GlCompositingOverride::Auto:
      break;
  }
  return "auto";
}

}  // namespace vantorel::desktop
