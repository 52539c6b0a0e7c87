/*
 * Holds channel messages in a map until their page asks for them by id. keep draws the id and
 * stores the message with its web view and document, take hands it out once to a caller that
 * matches both, and forget_webview drops what earlier documents left behind.
 */
#include "shell/channels.hpp"

#include <array>
#include <utility>

namespace vantorel {
namespace {

constexpr std::size_t kDataIdBytes = 16;

std::string hex(std::span<const std::uint8_t> bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (std::uint8_t byte : bytes) {
    // The high half goes first and zeros are kept, so 0x0a gives "0a" and 16 bytes give 32 digits.
    out.push_back(kDigits[byte >> 4]);
    out.push_back(kDigits[byte & 0xf]);
  }
  return out;
}

}  // namespace

std::optional<std::string> ChannelDataQueue::keep(ChannelMessage message,
                                                  const std::string& webview_label,
                                                  desktop::DocumentId document) {
  std::array<std::uint8_t, kDataIdBytes> bytes{};
  if (!random_ || !random_(bytes))
    return std::nullopt;
  std::string id = hex(bytes);
  if (messages_.contains(id))
    return std::nullopt;  // 128 random bits met an id in use: the source is broken
  messages_.emplace(id, Kept{std::move(message), webview_label, document});
  return id;
}

std::optional<ChannelMessage> ChannelDataQueue::take(const std::string& id,
                                                     const std::string& webview_label,
                                                     std::optional<desktop::DocumentId> document) {
  auto found = messages_.find(id);
  // A mismatch gives the same answer as an unknown id. A call without a document matches no entry,
  // since an empty optional equals no value.
  if (found == messages_.end() || found->second.webview_label != webview_label ||
      found->second.document != document) {
    return std::nullopt;
  }
  // Moved out before the erase, which destroys the entry.
  ChannelMessage message = std::move(found->second.message);
  messages_.erase(found);
  return message;
}

void ChannelDataQueue::forget_webview(const std::string& webview_label,
                                      std::optional<desktop::DocumentId> shown) {
  // When shown is empty, every entry of this web view differs from it and goes.
  std::erase_if(messages_, [&](const auto& entry) {
    return entry.second.webview_label == webview_label && entry.second.document != shown;
  });
}

}  // namespace vantorel
