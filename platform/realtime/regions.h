/*
 * Holds the table of region codes and a compile-time lookup over it; the match is exact, so "EU"
 * or an empty code is no region.
 */
#pragma once
// The region codes the realtime service serves.

#include <array>
#include <string_view>

namespace skirmish {

inline constexpr std::array<std::string_view, 15> kRegionCodes = {"asia", "au",  "cae", "cn", "eu", "in",  "jp", "kr",
                                                                  "ru",   "rue", "sa",  "tr", "us", "usw", "za"};

constexpr bool isRegionCode(std::string_view code) {
  for (std::string_view c : kRegionCodes) {
    if (c == code) return true;
  }
  return false;
}

}  // namespace skirmish
