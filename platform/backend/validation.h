#pragma once
// Checks of everything a client or an operator hands the backend. Each returns a refusal
// that names the field and the rule, so the sender knows the fix.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/result.h"
#include "platform/backend/protocol.h"

namespace skirmish {

// `"text"`, for refusal messages; bytes that are not UTF-8 show as U+FFFD.
std::string inQuotes(std::string_view s);

// UTF-16 code units of valid UTF-8 text; nullopt when the text is not valid UTF-8.
std::optional<std::size_t> utf16Length(std::string_view utf8);

// 1..16 UTF-16 units of valid UTF-8 without control characters.
Status checkDisplayName(std::string_view name);
// Device and custom ids: 1..128 printable ASCII characters without spaces.
Status checkIdentity(std::string_view id, std::string_view field);
// Project ids, item ids and match tokens: 1..64 of [A-Za-z0-9_-] (safe as file names).
Status checkPlainId(std::string_view id, std::string_view field);
// Player and title data keys: 1..64 of [A-Za-z0-9_.-].
Status checkDataKey(std::string_view key);
// Player and title data values: valid UTF-8, at most 4096 bytes (may be empty).
Status checkDataValue(std::string_view key, std::string_view value);
// "CO" or "DM".
Status checkCurrency(std::string_view code);
// "All", a hero's name, or a hero's name followed by "2" or "3".
Status checkTag(std::string_view tag);
// Id, class, names, tags and prices of one item ("DM" present; "CO" optional; prices in
// [0, 2^31 - 1]; a dance's id starts with its decimal dance id and "_").
Status checkCatalogueItem(const CatalogueItem& item);
// Known remote configuration keys must hold their documented form (unsigned 16-bit
// numbers, whole numbers, "QC" 0..3); other keys only the generic value rule.
Status checkTitleValue(std::string_view key, std::string_view value);

// A decimal unsigned 16-bit number ("0" .. "65535"), as the game parses the settings.
std::optional<std::uint16_t> parseUnsigned16(std::string_view text);
std::optional<std::int64_t> parseInteger(std::string_view text);

}  // namespace skirmish
