/*
 * Checks names, ids, keys, values and whole catalogue items, and returns the first broken rule as
 * a Status whose text can be shown to the sender. Small checks are the parts of larger ones:
 * checkCatalogueItem runs the id, text, tag and currency checks, and checkTitleValue runs the key
 * and value checks before the rules of single keys. The functions keep no state between calls and
 * change none of their input. The order inside a check matters, as later steps rely on what
 * earlier ones have established.
 */
#include "platform/backend/validation.h"

#include <array>
#include <charconv>
#include <string>

#include "common/types.h"
#include "common/utf8.h"

namespace skirmish {

namespace {

// Valid UTF-8 of at most `maxBytes`, optionally without control characters.
Status checkText(std::string_view field, std::string_view text, std::size_t maxBytes, bool allowControl) {
  // The size is tested first, so an overlong text is refused without being decoded.
  if (text.size() > maxBytes) {
    return Status::failure(std::string(field) + " is longer than " + std::to_string(maxBytes) + " bytes");
  }
  // The loop has no step of its own: it relies on decodeUtf8 to move pos past the character it
  // read.
  for (std::size_t pos = 0; pos < text.size();) {
    char32_t cp = 0;
    if (!decodeUtf8(text, pos, cp)) {
      return Status::failure(std::string(field) + " is not valid UTF-8 text");
    }
    if (!allowControl && isControlChar(cp)) {
      return Status::failure(std::string(field) + " contains a control character");
    }
  }
  return Status::success();
}

bool isPlainChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

}  // namespace

std::string inQuotes(std::string_view s) { return '"' + toValidUtf8(s) + '"'; }

std::optional<std::size_t> utf16Length(std::string_view utf8) {
  std::size_t units = 0;
  for (std::size_t pos = 0; pos < utf8.size();) {
    char32_t cp = 0;
    if (!decodeUtf8(utf8, pos, cp)) return std::nullopt;
    // Code points from 0x10000 up take a surrogate pair in UTF-16. The letter "a" followed by
    // U+1F600 is 5 bytes of UTF-8 and counts 1 + 2 = 3 units.
    units += cp >= 0x10000 ? 2 : 1;
  }
  return units;
}

Status checkDisplayName(std::string_view name) {
  // A coarse limit in bytes ahead of the exact one in units. A character takes at most 4 bytes and
  // at least one unit, so with 16 units no acceptable name exceeds 64 bytes. Seventeen ASCII
  // letters pass here and are refused by the unit count below.
  if (Status s = checkText("DisplayName", name, 4 * kMaxDisplayNameUnits, false); !s) return s;
  if (const std::string_view fault = nameFault(name); !fault.empty()) {
    return Status::failure("DisplayName " + std::string(fault));
  }
  // checkText has already established valid UTF-8, so the fallback 0 is only a formality; a count
  // of 0 means an empty name.
  const std::size_t units = utf16Length(name).value_or(0);
  if (units == 0) return Status::failure("DisplayName is empty");
  if (units > kMaxDisplayNameUnits) {
    return Status::failure("DisplayName is longer than " + std::to_string(kMaxDisplayNameUnits) + " characters");
  }
  return Status::success();
}

Status checkIdentity(std::string_view id, std::string_view field) {
  if (id.empty()) return Status::failure(std::string(field) + " is empty");
  if (id.size() > kMaxIdentityLength) {
    return Status::failure(std::string(field) + " is longer than " + std::to_string(kMaxIdentityLength) +
                           " characters");
  }
  for (char c : id) {
    // Bytes of 0x80 and above are refused whether char is signed or not: as negative values they
    // fall below the space, as positive ones they lie above "~".
    if (c <= ' ' || c > '~') {
      return Status::failure(std::string(field) + " may hold only printable ASCII characters without spaces");
    }
  }
  return Status::success();
}

Status checkPlainId(std::string_view id, std::string_view field) {
  if (id.empty()) return Status::failure(std::string(field) + " is empty");
  if (id.size() > kMaxIdLength) {
    return Status::failure(std::string(field) + " is longer than " + std::to_string(kMaxIdLength) + " characters");
  }
  for (char c : id) {
    if (!isPlainChar(c)) {
      return Status::failure(std::string(field) + " " + inQuotes(id) +
                             " may hold only letters, digits, \"_\" and \"-\"");
    }
  }
  return Status::success();
}

Status checkDataKey(std::string_view key) {
  if (key.empty()) return Status::failure("a data key is empty");
  if (key.size() > kMaxIdLength) {
    // Only the beginning of the key is quoted, so a huge key does not make a huge message.
    return Status::failure("data key " + inQuotes(cutUtf8(key, kMaxIdLength)) + "... is longer than " +
                           std::to_string(kMaxIdLength) + " characters");
  }
  for (char c : key) {
    if (!isPlainChar(c) && c != '.') {
      return Status::failure("data key " + inQuotes(key) + " may hold only letters, digits, \"_\", \"-\" and \".\"");
    }
  }
  return Status::success();
}

Status checkDataValue(std::string_view key, std::string_view value) {
  // A database text (PostgreSQL's) cannot hold NUL: refused alike on every store.
  if (value.find('\0') != std::string_view::npos) {
    return Status::failure("the value of " + inQuotes(key) + " contains a NUL character");
  }
  // Control characters are allowed here, so line breaks and tabs pass; that is why NUL needs its
  // own test above.
  return checkText("the value of " + inQuotes(key), value, kMaxValueBytes, true);
}

Status checkCurrency(std::string_view code) {
  if (code == kCoins || code == kDiamonds) return Status::success();
  return Status::failure("currency " + inQuotes(code) + " is unknown (use \"CO\" or \"DM\")");
}

Status checkTag(std::string_view tag) {
  if (tag == "All") return Status::success();
  for (int id = 0; id < kHeroCount; ++id) {
    const std::string_view hero = heroName(static_cast<HeroId>(id));
    if (tag == hero) return Status::success();
    // Exactly one more character may follow the name. For a hero called "Abc", "Abc2" and "Abc3"
    // pass, while "Abc4" and "Abc22" do not.
    if (tag.size() == hero.size() + 1 && tag.substr(0, hero.size()) == hero &&
        (tag.back() == '2' || tag.back() == '3')) {
      return Status::success();
    }
  }
  return Status::failure("tag " + inQuotes(tag) + " is neither \"All\", a hero's name, nor a hero's name with 2 or 3");
}

Status checkCatalogueItem(const CatalogueItem& item) {
  // The id comes first because every later message quotes it to say which item is meant.
  if (Status s = checkPlainId(item.itemId, "ItemId"); !s) return s;
  const std::string where = "item " + inQuotes(item.itemId) + ": ";
  if (item.itemClass != kItemHelmet && item.itemClass != kItemMisc && item.itemClass != kItemDance) {
    return Status::failure(where + "ItemClass must be \"helmet\", \"misc\" or \"dance\"");
  }
  if (item.itemClass == kItemDance) {
    const auto cut = item.itemId.find('_');
    int danceId = 0;
    const char* first = item.itemId.data();
    // Reads the digits before the first "_". For "12_wave" cut is 2, the number is 12 and reading
    // ends at the "_", so it passes; "12a_wave" ends at the "a", short of cut, and is refused, as
    // is a number too large for int. Without a "_" the range is empty, and the test for npos comes
    // first so that first + cut is not computed.
    const auto [end, ec] = std::from_chars(first, first + (cut == std::string::npos ? 0 : cut), danceId);
    if (cut == std::string::npos || cut == 0 || ec != std::errc{} || end != first + cut) {
      return Status::failure(where + "a dance's ItemId must start with its dance number and \"_\"");
    }
  }
  if (item.displayName.empty()) return Status::failure(where + "DisplayName is empty");
  if (Status s = checkText(where + "DisplayName", item.displayName, 128, false); !s) return s;
  if (Status s = checkText(where + "Description", item.description, 512, false); !s) return s;
  for (const auto& tag : item.tags) {
    if (Status s = checkTag(tag); !s) return Status::failure(where + s.error());
  }
  if (!item.price(kDiamonds)) return Status::failure(where + "a \"DM\" price is required");
  for (const auto& [currency, price] : item.prices) {
    if (Status s = checkCurrency(currency); !s) return Status::failure(where + s.error());
    // The same range as the CHECK on the price columns of catalogue_items, so a bad price gets a
    // readable refusal before it reaches the database.
    if (price < 0 || price > kMaxBalance) {
      return Status::failure(where + "the " + currency + " price must be between 0 and " + std::to_string(kMaxBalance));
    }
  }
  return Status::success();
}

std::optional<std::uint16_t> parseUnsigned16(std::string_view text) {
  std::uint16_t v = 0;
  // from_chars skips no spaces and takes no "+" or, for an unsigned type, "-". "65536" is reported
  // as out of range, and "12x" stops before the end of the text, so both give nullopt; "007" gives
  // 7.
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (text.empty() || ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return v;
}

std::optional<std::int64_t> parseInteger(std::string_view text) {
  std::int64_t v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (text.empty() || ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return v;
}

Status checkTitleValue(std::string_view key, std::string_view value) {
  // The general rules come first and hold for every key. They allow an empty value, but the
  // numeric keys below refuse it, since an empty text does not parse.
  if (Status s = checkDataKey(key); !s) return s;
  if (Status s = checkDataValue(key, value); !s) return s;
  using namespace title_keys;
  static constexpr std::array kUnsigned16{kDiamondPerAds, kDiamondsDaily, kMaxCoinPerMatch, kGiveTaunt, kAdMode};
  for (std::string_view k : kUnsigned16) {
    if (key != k) continue;
    const auto v = parseUnsigned16(value);
    if (!v) return Status::failure(inQuotes(key) + " must be a whole number from 0 to 65535");
    if (key == kAdMode && *v > 3) return Status::failure("\"QC\" (the ad mode) must be 0, 1, 2 or 3");
    return Status::success();
  }
  // Besides the two plain keys this accepts kMatchTime followed by "_1" to "_4". With "_5" or
  // "_12" the key counts as unknown and its value meets only the general rules.
  const bool wholeNumber = key == kMaxPlayer || key == kMatchTime ||
                           (key.size() == kMatchTime.size() + 2 && key.substr(0, kMatchTime.size()) == kMatchTime &&
                            key[kMatchTime.size()] == '_' && key.back() >= '1' && key.back() <= '4');
  if (wholeNumber) {
    const auto v = parseInteger(value);
    // The value is parsed as 64 bits and then limited to 32, so 3000000000 parses but is refused
    // here.
    if (!v || *v < INT32_MIN || *v > INT32_MAX) {
      return Status::failure(inQuotes(key) + " must be a whole number");
    }
  }
  return Status::success();
}

}  // namespace skirmish
