// What pages and the user ask of a web view beyond navigating, as the desktop reports it to the
// core: script dialogs, new windows, downloads, device permissions and the mouse's side
// buttons. The desktop converts each request into one of these values and carries out the
// answer the core gives; it decides none of them by itself.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace vantorel::desktop {

// --- Script dialogs (alert, confirm, prompt, and the question before leaving a page) ---------
enum class ScriptDialogKind { Alert, Confirm, Prompt, LeavePage };

struct ScriptDialog {
  ScriptDialogKind kind = ScriptDialogKind::Alert;
  std::string message;
};

// The answer the page's call returns. Nothing is shown to the user.
struct ScriptDialogAnswer {
  bool confirmed = false;           // Confirm and LeavePage: true confirms (leaves the page)
  std::optional<std::string> text;  // Prompt: the text entered; none makes prompt() null
};

// --- Downloads ---------------------------------------------------------------------------------
// A download the page starts (a link with a download attribute, a response the engine cannot
// show): Proceed lets the desktop save it as it saves downloads; Cancel writes nothing and, for
// a response, leaves the page as it was.
enum class DownloadDecision { Cancel, Proceed };

// --- Permissions -----------------------------------------------------------------------------
// Devices, desktop notifications, and reading the clipboard in a script (the engine asks only
// after a user's gesture, and not for what the user pastes with the keys or the context menu).
enum class PermissionKind {
  Microphone,
  Camera,
  CameraAndMicrophone,
  Screen,
  Notifications,
  ClipboardRead,
  Other
};

struct PermissionRequest {
  PermissionKind kind = PermissionKind::Other;
  // The URL of the document that answers for the request; empty when none has committed yet.
  std::string document_url;
};

enum class PermissionDecision { Allow, Deny, AskUser };

// AskUser: the desktop shows the question with the detail below it, and Deny as the default
// answer; the user's answer settles the request.
struct PermissionAnswer {
  PermissionDecision decision = PermissionDecision::Deny;
  std::string question;
  std::string detail;
};

// --- The mouse's side buttons --------------------------------------------------------------------
enum class SideButtonAction { Press, Release };

// The DOM's numbers for the two side buttons (MouseEvent.button).
enum class SideButton : int { Back = 3, Forward = 4 };

// The DOM's bits for MouseEvent.buttons.
namespace dom_buttons {
inline constexpr std::uint32_t kPrimary = 1;
inline constexpr std::uint32_t kSecondary = 2;
inline constexpr std::uint32_t kAuxiliary = 4;
inline constexpr std::uint32_t kBack = 8;
inline constexpr std::uint32_t kForward = 16;
}  // namespace dom_buttons

// A press or release of a side button over the web view. The desktop keeps it from the engine;
// the core passes it on to the page.
struct SideButtonEvent {
  SideButtonAction action = SideButtonAction::Press;
  SideButton button = SideButton::Back;
  std::uint32_t buttons = 0;  // dom_buttons bits held down after this press or release
  int click_count = 1;
  // The pointer in the web view, in logical points with the origin at the top left.
  double x = 0, y = 0;
  bool ctrl = false, meta = false, shift = false, alt = false;
};

}  // namespace vantorel::desktop
