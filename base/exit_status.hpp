// The program's exit statuses, named once.
#pragma once

namespace vantorel {

// A normal end: the last window closed, or the desktop terminated the application.
inline constexpr int kExitNormal = 0;
// Every fatal failure, after a message on standard error.
inline constexpr int kExitFailure = 101;

}  // namespace vantorel
