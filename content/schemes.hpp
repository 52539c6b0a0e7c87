// The URL schemes the shell serves itself. Page scripts are rendered with these same words.
#pragma once

namespace vantorel {

// The app scheme serves the built-in pages: vantorel://localhost/<path>.
inline constexpr const char* kAppScheme = "vantorel";
inline constexpr const char* kAppSchemeOrigin = "vantorel://localhost";

// The command bridge's scheme: ipc://localhost/<command>.
inline constexpr const char* kIpcScheme = "ipc";

}  // namespace vantorel
