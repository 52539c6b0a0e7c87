// The shell's fixed answers to what pages ask of a web view.
#include "shell/page_answers.hpp"

#include <gtest/gtest.h>

namespace vantorel {
namespace {

using desktop::PermissionDecision;
using desktop::PermissionKind;
using desktop::ScriptDialogKind;

// Alert, confirm and prompt are answered as if dismissed, so page code that waits on them goes on.
// Leaving a page is the one that must be confirmed: answering false there would let a page keep
// its window from moving on.
TEST(PageAnswers, ScriptDialogsShowNothingAndNeverHoldUpLeaving) {
  struct Case {
    ScriptDialogKind kind;
    bool confirmed;
  };
  for (const auto& c :
       {Case{ScriptDialogKind::Alert, false}, Case{ScriptDialogKind::Confirm, false},
        Case{ScriptDialogKind::Prompt, false}, Case{ScriptDialogKind::LeavePage, true}}) {
    const auto answer = answer_script_dialog({c.kind, "Are you sure?"});
    EXPECT_EQ(answer.confirmed, c.confirmed) << static_cast<int>(c.kind);
    // No text at all differs from an empty text, which would look to the page like an empty entry
    // that was accepted.
    EXPECT_FALSE(answer.text.has_value()) << "prompt() answers null";
  }
}

// The answer is the same fixed refusal without a question to the user.
TEST(PageAnswers, DownloadsAreCancelled) {
  EXPECT_EQ(answer_download("https://panel.example/backup.zip"), desktop::DownloadDecision::Cancel);
}

TEST(PageAnswers, DevicesNotificationsAndClipboardGoToTheUserNamingTheOriginTheRestIsRefused) {
  struct Case {
    PermissionKind kind;
    const char* url;
    PermissionDecision decision;
    const char* question;
    // The default serves the rows for microphone, camera and screen; notifications and clipboard
    // spell out their own text.
    const char* detail = "Allow this page to use the device?";
  };
  const Case cases[] = {
      {PermissionKind::Microphone, "https://panel.example:8443/calls?x=1",
       PermissionDecision::AskUser, "https://panel.example:8443 wants to use your microphone."},
      {PermissionKind::Camera, "https://panel.example/", PermissionDecision::AskUser,
       "https://panel.example wants to use your camera."},
      {PermissionKind::CameraAndMicrophone, "https://panel.example/", PermissionDecision::AskUser,
       "https://panel.example wants to use your camera and microphone."},
      {PermissionKind::Screen, "https://panel.example/", PermissionDecision::AskUser,
       "https://panel.example wants to share your screen."},
      // A document without an origin is named by its URL; none committed yet: "This page".
      {PermissionKind::Camera, "data:text/html,hi", PermissionDecision::AskUser,
       "data:text/html,hi wants to use your camera."},
      {PermissionKind::Camera, "", PermissionDecision::AskUser,
       "This page wants to use your camera."},
      {PermissionKind::Notifications, "https://panel.example/alerts", PermissionDecision::AskUser,
       "https://panel.example wants to show notifications.",
       "Allow this page to show notifications on the desktop until the app quits?"},
      {PermissionKind::ClipboardRead, "https://panel.example/", PermissionDecision::AskUser,
       "https://panel.example wants to read the clipboard.",
       "Allow this page to see what you last copied?"},
      {PermissionKind::Other, "https://panel.example/", PermissionDecision::Deny, ""},
  };
  // The question is compared for refused kinds too and must be empty there.
  for (const auto& c : cases) {
    const auto answer = answer_permission({c.kind, c.url});
    EXPECT_EQ(answer.decision, c.decision) << c.url;
    EXPECT_EQ(answer.question, c.question) << c.url;
    // The detail belongs to the question, so it is checked only where the user is asked.
    if (c.decision == PermissionDecision::AskUser) {
      EXPECT_EQ(answer.detail, c.detail) << c.url;
    }
  }
}

}  // namespace
}  // namespace vantorel
