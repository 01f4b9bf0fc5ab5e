#pragma once
// Numbers read from text that came from data or the network.

#include <optional>
#include <string_view>
#include <vector>

namespace skirmish {

// The integer the whole text spells ("12"); nothing for "", "12a", "+3" or out of range.
std::optional<int> parseInt(std::string_view text);
// The integers of a list that ends each with `separator` ("3-20-", "3,7,"); pieces that are
// no integer are skipped.
std::vector<int> parseIntList(std::string_view list, char separator);

}  // namespace skirmish
