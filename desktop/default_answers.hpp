// What a desktop answers where the core gave it no hook or handler: the refusing or empty answer,
// filled in once, when a web view is made or the loop starts, so that no place that reports to
// the core has to ask first whether anyone listens. A question without a hook gets the refusing
// answer (no dialog, no window, no download, no device); a report without one goes nowhere.
#pragma once

#include <functional>

#include "desktop/desktop.hpp"

namespace vantorel::desktop {

// The hooks with each empty one replaced by its default: navigations are allowed, script dialogs
// are answered as if dismissed (leaving a page goes on), downloads are cancelled, device requests
// denied, a failed load shows the engine's own handling, and every report is dropped.
WebviewHooks with_default_answers(WebviewHooks hooks);

// The handlers with each empty one replaced by its default: a close request is granted, a
// termination runs `terminate` (the desktop's own quit), and every report is dropped.
LoopHandlers with_default_handlers(LoopHandlers handlers, std::function<void()> terminate);

}  // namespace vantorel::desktop
