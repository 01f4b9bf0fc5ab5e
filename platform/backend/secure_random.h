#pragma once
// Secrets of the backend: random ids and session tickets from the kernel's generator, and
// the SHA-256 digests under which tickets and sign-in ids are stored (never in the clear).

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace skirmish {

using Digest = std::array<unsigned char, 32>;

// `bytes` random bytes of the operating system's generator (common/os_random.h), as lower-case hex (2 characters per
// byte). Throws std::system_error when the kernel refuses, which never happens on a sane system.
std::string randomHex(std::size_t bytes);

// A record id (accounts, item instances): 64 random bits as 16 upper-case hex digits.
std::string randomId();

Digest sha256(std::string_view data);

}  // namespace skirmish
