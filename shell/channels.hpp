// Messages of channels that are too large to travel inside the delivery script wait here, under
// a data id, until the page collects them with the channel fetch command. One queue per run, in
// the application's state slots.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>

#include "bridge/page_scripts.hpp"

namespace vantorel {

class ChannelDataQueue {
 public:
  // Keeps the message and returns the id it is fetched by.
  std::uint64_t keep(ChannelMessage message);
  // The message kept under the id, which leaves the queue; none when there is none.
  std::optional<ChannelMessage> take(std::uint64_t id);

 private:
  std::mutex mutex_;
  std::map<std::uint64_t, ChannelMessage> messages_;
  std::uint64_t next_id_ = 1;
};

}  // namespace vantorel
