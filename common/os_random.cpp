/*
 * Fills buffers with random bytes from the kernel, looping until the whole span is written;
 * osRandom64 draws its eight bytes through the same loop.
 */
#include "common/os_random.h"

#include <sys/random.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace skirmish {

void fillOsRandom(std::span<unsigned char> out) {
  std::size_t filled = 0;
  while (filled < out.size()) {
    const ssize_t n = getrandom(out.data() + filled, out.size() - filled, 0);
    if (n < 0) {
      // A signal interrupted the call before it wrote anything, so the same remainder is asked for
      // again.
      if (errno == EINTR) continue;
      throw std::system_error(errno, std::generic_category(), "getrandom");
    }
    filled += static_cast<std::size_t>(n);
  }
}

std::uint64_t osRandom64() {
  unsigned char raw[sizeof(std::uint64_t)];
  fillOsRandom(raw);
  std::uint64_t v = 0;
  std::memcpy(&v, raw, sizeof v);
  return v;
}

}  // namespace skirmish
