// The shell's fixed answers to what pages ask of a web view besides navigating. They are the
// same for every page, local or remote: script dialogs show nothing, new windows and downloads
// come to nothing, camera, microphone and screen requests go to the user, and every other
// permission is refused.
#pragma once

#include <string>

#include "desktop/page_requests.hpp"

namespace vantorel {

// alert returns at once, confirm answers false, prompt answers null; leaving a page is never
// held up.
desktop::ScriptDialogAnswer answer_script_dialog(const desktop::ScriptDialog& dialog);

desktop::DownloadDecision answer_download(const std::string& url);

// Devices are the user's to grant, for the document that asked: the question names it by its
// origin. The shell grants nothing by itself.
desktop::PermissionAnswer answer_permission(const desktop::PermissionRequest& request);

// How a prompt names the document at the URL: its origin (scheme://host[:port]); the URL itself
// when it has none; "This page" when there is no URL.
std::string requester_name(const std::string& url);

}  // namespace vantorel
