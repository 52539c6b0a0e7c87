#include "shell/channels.hpp"

#include <utility>

namespace vantorel {

std::uint64_t ChannelDataQueue::keep(ChannelMessage message) {
  std::lock_guard lock(mutex_);
  const std::uint64_t id = next_id_++;
  messages_.emplace(id, std::move(message));
  return id;
}

std::optional<ChannelMessage> ChannelDataQueue::take(std::uint64_t id) {
  std::lock_guard lock(mutex_);
  auto found = messages_.find(id);
  if (found == messages_.end())
    return std::nullopt;
  ChannelMessage message = std::move(found->second);
  messages_.erase(found);
  return message;
}

}  // namespace vantorel
