// The page side of the post on this desktop. WebKit gives every frame
// window.webkit.messageHandlers.<name>; the bridge's page scripts post on window.ipc instead
// (bridge/scripts/request_sender.js), so a script installed first, at document start and in the
// main frame only, defines window.ipc for each top-level document. Each document draws a random
// token of its own and sends it with everything it posts, which lets the desktop tell documents
// apart (a WKScriptMessage names its frame but not the document in it) and run a script in one
// document only.
#pragma once

#include <string>

namespace vantorel::mac::post {

// The name of the script message handler, and of the window member pages post on.
inline constexpr const char* kName = "ipc";

// The window member that holds the document's token: read-only, not enumerable, not
// configurable. A page can read its own token, which names nothing but itself; it cannot change
// it, nor learn another document's.
inline constexpr const char* kTokenMember = "__VANTOREL_DOCUMENT__";

// The members of what the script posts: {kind, document, text}.
inline constexpr const char* kKindKey = "kind";
inline constexpr const char* kDocumentKey = "document";
inline constexpr const char* kTextKey = "text";
// kind: a new document begins (before any of its own scripts run), or it posted a text.
inline constexpr const char* kBegins = "begins";
inline constexpr const char* kPosted = "posted";

// The script, to be installed before every other page script.
std::string page_script();

// The script wrapped so that it runs only in the document with that token.
std::string in_document(const std::string& token, const std::string& script);

}  // namespace vantorel::mac::post
