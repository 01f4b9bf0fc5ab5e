#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine_fixture.h"
#include "platform/prefs.h"

namespace skirmish {
namespace {

TEST(Prefs, ValuesPersistWithTheirKinds) {
  test::TempAssets dir;
  const auto file = dir.root() / "profile/prefs.json";
  {
    FilePrefs p(file);
    p.setString("USERID", "abc");
    p.setInt("Music", 1);
    p.setFloat("DragSetting", 0.5f);
  }
  FilePrefs p(file);
  EXPECT_EQ(p.getString("USERID"), "abc");
  EXPECT_EQ(p.getInt("Music"), 1);
  EXPECT_FLOAT_EQ(p.getFloat("DragSetting"), 0.5f);
  EXPECT_EQ(p.getInt("USERID", 7), 7);  // another kind reads as the fallback
  EXPECT_FALSE(p.hasKey("none"));
  EXPECT_FALSE(std::filesystem::exists(file.string() + ".tmp"));
}

TEST(Prefs, ACorruptFileReadsEmptyAndIsMovedAsideBeforeAWrite) {
  test::TempAssets dir;
  const auto file = dir.root() / "prefs.json";
  std::ofstream(file) << "{ not json";
  std::string problem;
  FilePrefs p(file, &problem);
  EXPECT_FALSE(problem.empty());
  EXPECT_FALSE(p.hasKey("USERID"));
  p.setString("USERID", "fresh");
  EXPECT_TRUE(std::filesystem::exists(file.string() + ".corrupt"));
  EXPECT_EQ(FilePrefs(file).getString("USERID"), "fresh");
}

TEST(Prefs, DeviceIdIsARandomUuidKeptInThePreferences) {
  World a;
  World b;
  const std::string id = a.deviceId();
  EXPECT_EQ(id.size(), 36u);
  EXPECT_EQ(id[14], '4');
  EXPECT_EQ(a.deviceId(), id);
  EXPECT_NE(b.deviceId(), id);
}

}  // namespace
}  // namespace skirmish
