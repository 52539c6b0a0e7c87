#include "bridge/invoke_key.hpp"

#include <sys/random.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "bridge/z85.hpp"

namespace vantorel {

Result<void> system_random(std::span<std::uint8_t> buffer) {
  std::size_t filled = 0;
  while (filled < buffer.size()) {
    // getrandom may return fewer bytes than asked or be interrupted by a signal; neither is a
    // failure, so keep asking until the buffer is full.
    const ssize_t got = getrandom(buffer.data() + filled, buffer.size() - filled, 0);
    if (got < 0) {
      if (errno == EINTR)
        continue;
      return fail(std::string("getrandom failed: ") + std::strerror(errno));
    }
    filled += static_cast<std::size_t>(got);
  }
  return {};
}

Result<std::string> make_invoke_key(const RandomSource& random) {
  if (!random)
    return fail("no random source");
  std::array<std::uint8_t, kInvokeKeyBytes> bytes{};
  if (auto filled = random(bytes); !filled)
    return filled.error();
  return z85_encode(bytes);
}

}  // namespace vantorel
