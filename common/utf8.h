#pragma once
// UTF-8 text that came from players or the network: decoding, cutting without splitting a
// character, and the rule for names other players see.

#include <cstddef>
#include <string>
#include <string_view>

namespace skirmish {

// Decodes the code point at `pos` and moves past it; false for malformed, overlong or
// surrogate forms (`pos` then stays).
bool decodeUtf8(std::string_view text, std::size_t& pos, char32_t& cp);
bool validUtf8(std::string_view text);

// C0 and C1 controls and DEL.
bool isControlChar(char32_t cp);
// Invisible characters that make one name look like another or turn text around:
// zero-width and direction marks, embeddings and overrides, invisible operators, the BOM.
bool isFormatChar(char32_t cp);
bool isWhiteSpaceChar(char32_t cp);

// The longest start of `text` of at most `maxBytes` that ends on a character boundary.
std::string_view cutUtf8(std::string_view text, std::size_t maxBytes);

// `text` with every byte that is not part of a valid character replaced by U+FFFD.
std::string toValidUtf8(std::string_view text);

// Why `text` cannot be a name others see (display names, room names, nicknames), as a
// phrase such as "contains a control character"; empty when it can. Empty text passes:
// whether a name may be left out is the caller's rule.
std::string_view nameFault(std::string_view text);

}  // namespace skirmish
