#pragma once

#include <string_view>

#include "desktop/ids.hpp"

namespace vantorel::desktop {

// A text a page posted on the web view's post (window.ipc.postMessage). Not to be confused with
// a page's channels (ChannelMessage), which carry what commands stream to a page.
struct PostedMessage {
  // Of the document that posted, read when it posted; valid only while the hook runs, as the text.
  std::string_view url;
  DocumentId document;  // that document
  // The text where the engine holds it, valid only while the hook runs: the desktop copies none
  // of it, so a text the core refuses unread costs the shell nothing of its own.
  std::string_view text;
  // The engine's text is longer than the web view's posted_message_limit: the desktop neither
  // copied nor converted any of it, and `text` is empty.
  bool too_large = false;
};

}  // namespace vantorel::desktop
