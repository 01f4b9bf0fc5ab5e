#pragma once
// Secrets drawn from the operating system's generator (getrandom): session tickets,
// record ids, rejoin tokens. Unlike the world's seeded generator (random.h) nothing seen
// of earlier draws tells the next one.

#include <cstdint>
#include <span>

namespace skirmish {

// Fills `out`. Throws std::system_error when the kernel refuses, which never happens on a
// sane system.
void fillOsRandom(std::span<unsigned char> out);

// 64 random bits.
std::uint64_t osRandom64();

}  // namespace skirmish
