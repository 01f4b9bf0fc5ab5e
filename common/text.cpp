/*
 * Reads strict decimal integers, alone or in a separated list, where parseInt judges each piece.
 */
#include "common/text.h"

#include <charconv>

namespace skirmish {

std::optional<int> parseInt(std::string_view text) {
  int value = 0;
  const char* last = text.data() + text.size();
  const auto [end, ec] = std::from_chars(text.data(), last, value);
  // from_chars stops at the first character it can't use, so "12a" is caught by comparing `end`
  // with the end of the text.
  if (text.empty() || ec != std::errc{} || end != last) return std::nullopt;
  return value;
}

std::vector<int> parseIntList(std::string_view list, char separator) {
  std::vector<int> out;
  while (!list.empty()) {
    const std::size_t cut = list.find(separator);
    if (const std::optional<int> value = parseInt(list.substr(0, cut))) out.push_back(*value);
    if (cut == std::string_view::npos) break;
    list.remove_prefix(cut + 1);
  }
  return out;
}

}  // namespace skirmish
