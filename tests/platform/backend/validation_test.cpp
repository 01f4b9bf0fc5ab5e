/*
 * Runs the validation functions over tables of inputs, each marked as accepted or refused. Display
 * names and data keys also go through a shared helper that looks at the refusal text, while the
 * other checks compare just the outcome. The catalogue test works differently: it starts from one
 * valid item and spoils a single field at a time. Many entries sit right at a limit, so changing a
 * limit means changing its neighbours on both sides.
 */
#include "platform/backend/validation.h"

#include <gtest/gtest.h>

#include "common/utf8.h"

namespace skirmish::test {
namespace {

// One table entry: the text to check and whether it should pass.
struct Check {
  std::string input;
  bool accepted;
};

// Refusals are sent back as JSON text, so they must be valid UTF-8 whatever they quote.
void expectCheck(const Check& c, const Status& s) {
  EXPECT_EQ(s.ok(), c.accepted) << c.input;
  // Only a refusal carries error text, so an input that passes has nothing more to check.
  if (!s.ok()) {
    EXPECT_TRUE(validUtf8(s.error())) << s.error();
  }
}

// Repeats a whole piece of text, because std::string's own fill constructor repeats a single char
// and cannot repeat a two-byte character such as é.
std::string repeated(std::string_view piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

TEST(Validation, DisplayNamesCountUtf16UnitsAndRefuseControlAndLookAlikeCharacters) {
  // The limit is 16 UTF-16 units, not bytes, so é counts once and an emoji twice. Several literals
  // are split after a hex escape because the escape takes in every hex digit that follows: joined
  // up, "\xA9AAA" would be read as one oversized escape. Keep the splits when adding cases.
  const std::vector<Check> cases{
      {"Bob", true},
      {"ABCDEFGHIJKLMNOP", true},    // 16
      {"ABCDEFGHIJKLMNOPQ", false},  // 17
      {"\xC3\xA9"
       "AAAAAAAAAAAAAAA",
       true},  // é + 15: 16 units, 17 bytes
      {"\xF0\x9F\x98\x80"
       "AAAAAAAAAAAAAA",
       true},  // an emoji is 2 units: 16
      {"\xF0\x9F\x98\x80"
       "AAAAAAAAAAAAAAA",
       false},  // 17
      {"", false},
      {"Bo\tb", false},
      {"Bo\x7F"
       "b",
       false},
      {"Bo\xC2\x85"
       "b",
       false},                  // C1 control
      {"Bo\xC3", false},        // cut sequence
      {"\xC0\xAF", false},      // overlong "/"
      {"\xED\xA0\x80", false},  // surrogate
      {"Taken\u200B", false},   // zero-width space: looks like "Taken"
      {"\u200Fx", false},       // right-to-left mark
      {"\u202Eevil", false},    // right-to-left override
      {"a\u2060b", false},      // word joiner
      {"a\u2064", false},       // invisible plus
      {"\uFEFFBob", false},     // byte order mark
      {"   ", false},           // blank
      {"\u3000\u00A0", false},  // blank with wide and no-break spaces
      {"Bo b", true},
      {"\u200Ax", true},  // a hair space beside a letter is only a space
  };
  for (const Check& c : cases) expectCheck(c, checkDisplayName(c.input));
  // The emoji takes a surrogate pair, so the length is 2 + 1 = 3, although the text is 5 bytes
  // long.
  EXPECT_EQ(utf16Length("\xF0\x9F\x98\x80"
                        "a"),
            3u);
}

TEST(Validation, IdsKeysCurrenciesAndTagsAreChecked) {
  // A leading digit is fine, as dance ids need one. Dots are refused here, which rules out "..",
  // although data keys below may contain them.
  for (const Check& c : std::vector<Check>{{"spy_fedora", true},
                                           {"6_dance", true},
                                           {"a-b", true},
                                           {"", false},
                                           {"a/b", false},
                                           {"..", false},
                                           {"a b", false},
                                           {"a.b", false},
                                           {std::string(65, 'a'), false}}) {
    EXPECT_EQ(checkPlainId(c.input, "ItemId").ok(), c.accepted) << c.input;
  }
  // The key with é is 1 + 35 * 2 = 71 bytes. Counting from 0, the letter a is byte 0 and one é
  // covers bytes 63 and 64, so a refusal that quotes the first 64 bytes would cut that é in half.
  for (const Check& c : std::vector<Check>{{"day_last", true},
                                           {"match_time_tf_1", true},
                                           {"a.b", true},
                                           {"", false},
                                           {"a b", false},
                                           {"a/b", false},
                                           {"a" + repeated("\u00E9", 35), false},  // byte 64 falls inside an é
                                           {"\xFF", false}}) {
    // Uses the helper because a refusal may quote the key, and two of these keys would expose a
    // careless cut or copy.
    expectCheck(c, checkDataKey(c.input));
  }
  for (const Check& c : std::vector<Check>{{"CO", true}, {"DM", true}, {"co", false}, {"GO", false}, {"", false}}) {
    EXPECT_EQ(checkCurrency(c.input).ok(), c.accepted) << c.input;
  }
  // A tag is "All" or a hero name, alone or followed by 2 or 3. Case matters, and a number without
  // a hero is refused.
  for (const Check& c : std::vector<Check>{{"All", true},
                                           {"Spy", true},
                                           {"Medic2", true},
                                           {"Heavy3", true},
                                           {"Heavy4", false},
                                           {"Solider", false},
                                           {"all", false},
                                           {"2", false}}) {
    EXPECT_EQ(checkTag(c.input).ok(), c.accepted) << c.input;
  }
  // The first entry has the usual 36-character UUID form. The last is 129 characters long and
  // refused for its length.
  for (const Check& c : std::vector<Check>{{"0f8e5b9c-7a61-4d2e-9b3a-1c2d3e4f5a6b", true},
                                           {"", false},
                                           {"has space", false},
                                           {"tab\t", false},
                                           {std::string(129, 'x'), false}}) {
    EXPECT_EQ(checkIdentity(c.input, "DeviceId").ok(), c.accepted) << c.input;
  }
}

TEST(Validation, KnownRemoteSettingsKeepTheirForm) {
  struct Setting {
    const char* key;
    const char* value;
    bool accepted;
  };
  // Known keys have their own rules: QC takes 3 but not 4, and max_player may be negative while
  // max_coin_per_match may not. A key without a rule accepts any text, so new settings can be
  // added without touching the check.
  for (const Setting& c :
       {Setting{"max_coin_per_match", "200", true}, Setting{"max_coin_per_match", "65536", false},
        Setting{"max_coin_per_match", "-1", false}, Setting{"diamonds_daily", "ten", false}, Setting{"QC", "3", true},
        Setting{"QC", "4", false}, Setting{"match_time_tf", "300", true}, Setting{"match_time_tf_4", "x", false},
        Setting{"max_player", "-2", true}, Setting{"invite_link", "no", true}, Setting{"donate_link", "", true},
        Setting{"some_new_key", "anything", true}}) {
    EXPECT_EQ(checkTitleValue(c.key, c.value).ok(), c.accepted) << c.key << "=" << c.value;
  }
}

TEST(Validation, CatalogueItemsNeedAClassADiamondPriceAndADanceNumber) {
  // Must stay valid in every field, or the refusals below would prove nothing about the field they
  // change.
  const CatalogueItem good{"3_dance", "dance", "Robot", "", {"Engineer"}, {{"DM", 30}, {"CO", 600}}};
  EXPECT_TRUE(checkCatalogueItem(good).ok());
  // Applies the change to a fresh copy, so the changes never add up and the order of the lines
  // below does not matter.
  auto with = [&](auto change) {
    CatalogueItem item = good;
    change(item);
    return checkCatalogueItem(item);
  };
  // The id loses its leading number, which an item of class "dance" needs.
  EXPECT_FALSE(with([](CatalogueItem& i) { i.itemId = "robot_dance"; }).ok());
  EXPECT_FALSE(with([](CatalogueItem& i) { i.itemClass = "hat"; }).ok());
  EXPECT_FALSE(with([](CatalogueItem& i) { i.prices.erase("DM"); }).ok());
  // The valid DM and CO prices are still there, so one unknown currency is enough to refuse the
  // item.
  EXPECT_FALSE(with([](CatalogueItem& i) { i.prices["GO"] = 1; }).ok());
  EXPECT_FALSE(with([](CatalogueItem& i) { i.prices["CO"] = -1; }).ok());
  EXPECT_FALSE(with([](CatalogueItem& i) { i.tags.push_back("Everyone"); }).ok());
  EXPECT_FALSE(with([](CatalogueItem& i) { i.displayName.clear(); }).ok());
  // The coin price is optional, unlike the diamond price erased above.
  EXPECT_TRUE(with([](CatalogueItem& i) { i.prices.erase("CO"); }).ok());
}

}  // namespace
}  // namespace skirmish::test
