/*
 * Checks the seed files shipped with the backend, then checks that the loaders refuse broken ones.
 * The shipped files are read from the seed folder and tested for what the game needs from them:
 * the remote keys, enough items for each hero and a free taunt. The broken files are written to a
 * temporary folder, and the catalogue errors must name both the file and the faulty entry.
 */
#include "platform/backend/seed_data.h"

#include <gtest/gtest.h>

#include <fstream>

#include "common/types.h"
#include "tests/platform/backend/backend_fixture.h"

namespace skirmish::test {
namespace {

// Without a suffix, an item fits through "All", the hero's name or that name followed by 2 or 3.
// With a suffix, only that exact tag counts. For the hero "Spy", the tag "Spy2" therefore fits
// both the plain search and the search for "2", while "All" fits the plain one alone.
bool fits(const CatalogueItem& item, std::string_view hero, std::string_view suffix = {}) {
  for (const auto& tag : item.tags) {
    if (suffix.empty() &&
        (tag == "All" || tag == hero || tag == std::string(hero) + "2" || tag == std::string(hero) + "3")) {
      return true;
    }
    if (!suffix.empty() && tag == std::string(hero) + std::string(suffix)) return true;
  }
  return false;
}

TEST(SeedData, ShippedConfigurationHasEveryRemoteKey) {
  auto title = loadTitleDataFile(seedFolder() / "title_data.json");
  ASSERT_TRUE(title.ok()) << title.error();
  for (const char* key : {"diamond_per_ads", "diamonds_daily", "max_coin_per_match", "showQC", "give_taunt",
                          "donate_link", "QC", "match_time_tf", "match_time_tf_1", "match_time_tf_2", "match_time_tf_3",
                          "match_time_tf_4", "max_player", "invite_link"}) {
    // Keys are unique in the loaded data, so a count of 1 means present and 0 means missing.
    EXPECT_EQ(title->count(key), 1u) << key;
  }
  // std::stoi throws on text that does not start with a number, which also fails the test.
  EXPECT_GT(std::stoi(title->at("match_time_tf")), 0);
  EXPECT_GT(std::stoi(title->at("diamond_per_ads")), 0);
  EXPECT_GT(std::stoi(title->at("diamonds_daily")), 0);
  auto projects = loadProjectsFile(seedFolder() / "projects.json");
  ASSERT_TRUE(projects.ok()) << projects.error();
  EXPECT_EQ(projects->size(), 3u);
}

// Every hero can be dressed from the shop, and bots find their featured helmets ("2")
// and miscellaneous items ("3").
TEST(SeedData, ShippedCatalogueDressesEveryHero) {
  auto items = loadCatalogueFile(seedFolder() / "catalogue.json");
  ASSERT_TRUE(items.ok()) << items.error();
  for (int id = 0; id < kHeroCount; ++id) {
    // Relies on hero ids running without gaps from 0 to kHeroCount - 1.
    const std::string_view hero = heroName(static_cast<HeroId>(id));
    SCOPED_TRACE(std::string(hero));
    auto count = [&](std::string_view cls, std::string_view suffix) {
      return std::count_if(items->begin(), items->end(),
                           [&](const CatalogueItem& i) { return i.itemClass == cls && fits(i, hero, suffix); });
    };
    EXPECT_GE(count(kItemHelmet, ""), 1);
    EXPECT_GE(count(kItemMisc, ""), 1);
    EXPECT_GE(count(kItemDance, ""), 2);
    EXPECT_GE(count(kItemHelmet, "2"), 1);
    EXPECT_GE(count(kItemMisc, "3"), 1);
  }
  // Counts the items that have no coin price and so can be bought with diamonds alone.
  const auto diamondOnly =
      std::count_if(items->begin(), items->end(), [](const CatalogueItem& i) { return !i.price(kCoins); });
  EXPECT_GE(diamondOnly, 3);
  const auto taunt =
      std::find_if(items->begin(), items->end(), [](const CatalogueItem& i) { return i.itemId == kFreeTauntItem; });
  // Has to be an ASSERT, because the lines below dereference the iterator.
  ASSERT_NE(taunt, items->end());
  EXPECT_EQ(taunt->itemClass, kItemDance);
  EXPECT_EQ(taunt->price(kDiamonds), 0);
  EXPECT_FALSE(taunt->price(kCoins));
}

TEST(SeedData, BrokenFilesAreRefusedNamingTheFileAndTheEntry) {
  TempDir dir;
  struct Case {
    const char* text;
    const char* says;
  };
  // In order: JSON cut off in the middle, an id with a slash, an item priced in coins only and a
  // misspelled hero tag. "Solider" is wrong on purpose and must not be corrected.
  for (const Case& c : {Case{"{\"Items\": [", "not valid JSON"},
                        Case{"{\"Items\": [{\"ItemId\": \"a/b\", \"ItemClass\": \"helmet\", \"DisplayName\": \"A\", "
                             "\"VirtualCurrencyPrices\": {\"DM\": 1}}]}",
                             "ItemId"},
                        Case{"{\"Items\": [{\"ItemId\": \"cap\", \"ItemClass\": \"helmet\", \"DisplayName\": \"A\", "
                             "\"VirtualCurrencyPrices\": {\"CO\": 1}}]}",
                             "\"DM\" price is required"},
                        Case{"{\"Items\": [{\"ItemId\": \"cap\", \"ItemClass\": \"helmet\", \"DisplayName\": \"A\", "
                             "\"Tags\": [\"Solider\"], \"VirtualCurrencyPrices\": {\"DM\": 1}}]}",
                             "Solider"}}) {
    const auto file = dir.path() / "catalogue.json";
    // The stream is a temporary, so the text is flushed and the file closed before the load below.
    // Opening it again on the next pass replaces the old content.
    std::ofstream(file) << c.text;
    auto loaded = loadCatalogueFile(file);
    ASSERT_FALSE(loaded.ok()) << c.text;
    EXPECT_NE(loaded.error().find(file.string()), std::string::npos) << loaded.error();
    EXPECT_NE(loaded.error().find(c.says), std::string::npos) << loaded.error();
  }
  const auto title = dir.path() / "title_data.json";
  // The value here is a bare number, while the shipped settings are read as text. The second file
  // has text, but 9 is outside the values accepted for QC.
  std::ofstream(title) << R"({"max_coin_per_match": 200})";
  EXPECT_FALSE(loadTitleDataFile(title).ok());
  std::ofstream(title) << R"({"QC": "9"})";
  EXPECT_FALSE(loadTitleDataFile(title).ok());
}

}  // namespace
}  // namespace skirmish::test
