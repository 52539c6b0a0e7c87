/*
 * Answers script dialogs, downloads and permission requests from fixed rules, with no state kept
 * between calls. A permission request is either refused outright or turned into a question for the
 * user, whose title names the asking document through requester_name.
 */
#include "shell/page_answers.hpp"

#include "base/log.hpp"
#include "content/app_scheme.hpp"

namespace vantorel {

using desktop::PermissionKind;

desktop::ScriptDialogAnswer answer_script_dialog(const desktop::ScriptDialog& dialog) {
  desktop::ScriptDialogAnswer answer;
  // True for leaving a page alone; every other kind of dialog is answered as not confirmed.
  answer.confirmed = dialog.kind == desktop::ScriptDialogKind::LeavePage;
  return answer;
}

desktop::DownloadDecision answer_download(const std::string&) {
  log::debug("a download was cancelled");
  return desktop::DownloadDecision::Cancel;
}

desktop::PermissionAnswer answer_permission(const desktop::PermissionRequest& request) {
  // The device cases set this and break to the shared return at the end, while the other cases
  // return from inside the switch. A camera request with an empty document URL thus becomes "This
  // page wants to use your camera."
  const char* what = nullptr;
  switch (request.kind) {
    case PermissionKind::Microphone:
      what = "use your microphone";
      break;
    case PermissionKind::Camera:
      what = "use your camera";
      break;
    case PermissionKind::CameraAndMicrophone:
      what = "use your camera and microphone";
      break;
    case PermissionKind::Screen:
      what = "share your screen";
      break;
    case PermissionKind::Notifications:
      return {desktop::PermissionDecision::AskUser,
              requester_name(request.document_url) + " wants to show notifications.",
              "Allow this page to show notifications on the desktop until the app quits?"};
    case PermissionKind::ClipboardRead:
      return {desktop::PermissionDecision::AskUser,
              requester_name(request.document_url) + " wants to read the clipboard.",
              "Allow this page to see what you last copied?"};
    case PermissionKind::Other:
      return {desktop::PermissionDecision::Deny, {}, {}};
  }
  return {desktop::PermissionDecision::AskUser,
          requester_name(request.document_url) + " wants to " + what + ".",
          "Allow this page to use the device?"};
}

std::string requester_name(const std::string& url) {
  if (url.empty())
    return "This page";
  // The same origin the shell's scheme answers allow; a page without one is named by its URL.
  std::string origin = window_origin(url);
  // An absent origin arrives as the text "null", which would tell the user nothing about who is
  // asking.
  return origin == "null" ? url : origin;
}

}  // namespace vantorel
