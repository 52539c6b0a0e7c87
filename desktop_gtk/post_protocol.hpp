// What the shell's web-process module and the GTK desktop say to each other about the post.
// The module gives each top-level document a window.ipc whose postMessage sends the text
// to the desktop with the URL of the document that posted it, read in the web process at the
// moment it posted, and a number naming that document. Scripts that the desktop runs for a
// document travel back with that number and run only while the same document is on show.
// Shared by both sides; no toolkit or core header may be included here.
#pragma once

namespace vantorel::gtk::post_protocol {

// Web process -> desktop: a page posted on the post. Parameters "(stay)": the posting
// document's URL, its number, the text's UTF-8 bytes. The text travels as bytes, not as a string:
// a page's text may hold a NUL, which a string would end at, so that the shell would read only
// what comes before it.
inline constexpr const char* kPosted = "vantorel-posted";
inline constexpr const char* kPostedFormat = "(stay)";

// Web process -> desktop: a new top-level document begins, before any of its scripts run, or
// one the back/forward cache kept is on show again, before the page hears of it. Parameters
// "(st)": its URL and its number.
inline constexpr const char* kDocumentBegins = "vantorel-document-begins";
inline constexpr const char* kDocumentBeginsFormat = "(st)";

// Desktop -> web process: run a script in a document. Parameters "(ts)": the document's number,
// the script. Nothing runs when that document is no longer on show.
inline constexpr const char* kEvaluate = "vantorel-evaluate";
inline constexpr const char* kEvaluateFormat = "(ts)";

}  // namespace vantorel::gtk::post_protocol
