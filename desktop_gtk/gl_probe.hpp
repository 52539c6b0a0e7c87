// What GL the machine has, learnt from EGL's list of devices, and the engine's setting for how
// to paint that the core decides from it (desktop/gl_compositing.hpp).
#pragma once

#include <webkit2/webkit2.h>

#include <optional>

#include "desktop/gl_compositing.hpp"

namespace vantorel::gtk {

// The machine's GL, probed once in the process (listing EGL's devices; no display is opened and
// no GL context made) and remembered. Main thread only.
desktop::MachineGl machine_gl();

// The hardware acceleration policy for a web view's settings, none to keep the engine's
// default. The first call logs the choice at debug level.
std::optional<WebKitHardwareAccelerationPolicy> acceleration_policy(
    desktop::GlCompositingOverride user);

}  // namespace vantorel::gtk
