// Messages of channels that are too large to travel inside the delivery script wait here, under
// a data id, until the page collects them with the channel fetch command. One queue per run,
// held by the application. Main thread only, as are the commands and deliveries that use it.
//
// The fetch command needs no permission, so the id is all that guards a message: it is 128 bits
// from the system's random source, and it is bound to the web view and document the message was
// kept for. Asked for by anyone else, a message is not there.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "bridge/invoke_key.hpp"
#include "bridge/page_scripts.hpp"
#include "desktop/desktop.hpp"

namespace vantorel {

class ChannelDataQueue {
 public:
  explicit ChannelDataQueue(RandomSource random = system_random) : random_(std::move(random)) {}

  // Keeps the message for that document of that web view and returns the id it is fetched by
  // (32 hexadecimal digits); none when the random source fails, and then nothing is kept.
  std::optional<std::string> keep(ChannelMessage message, const std::string& webview_label,
                                  desktop::DocumentId document);
  // The message kept under the id for that document of that web view, which leaves the queue;
  // none when there is none (a message kept for another stays).
  std::optional<ChannelMessage> take(const std::string& id, const std::string& webview_label,
                                     std::optional<desktop::DocumentId> document);
  // Lets go of what the web view's documents other than `shown` never collected: they are gone.
  void forget_webview(const std::string& webview_label, std::optional<desktop::DocumentId> shown);

 private:
  struct Kept {
    ChannelMessage message;
    std::string webview_label;
    desktop::DocumentId document;
  };

  RandomSource random_;
  std::map<std::string, Kept, std::less<>> messages_;
};

}  // namespace vantorel
