/*
 * Exercises FilePrefs against real files in a temporary folder, and the device id that a World
 * hands out. A test writes through one FilePrefs and usually reads back through a second one built
 * on the same path, so a pass shows that values reached the disk and not just memory. The failure
 * tests put a folder, a file or damaged text in the way, then check lastSave(), what lies on disk,
 * and what a later save() on the same object writes.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine_fixture.h"
#include "platform/prefs.h"

namespace skirmish {
namespace {

TEST(Prefs, ValuesPersistWithTheirKinds) {
  test::TempAssets dir;
  const auto file = dir.root() / "profile/prefs.json";
  {
    // The writer's scope ends before the reader below is built. The test never creates the profile
    // folder, so the save has to.
    FilePrefs p(file);
    p.setString("USERID", "abc");
    p.setInt("Music", 1);
    p.setFloat("DragSetting", 0.5f);
    // Nobody calls save() here: the setters write by themselves, and lastSave() holds the outcome.
    EXPECT_TRUE(p.lastSave().ok()) << p.lastSave().error();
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
  // A new FilePrefs has to read the file, where p could answer from memory.
  EXPECT_EQ(FilePrefs(file).getString("USERID"), "fresh");
}

// Each case puts something in the way of one step of a save; taking it away lets the next
// save write every value kept in memory.
TEST(Prefs, AFailedWriteIsReportedAndLosesNothing) {
  struct Case {
    const char* name;
    std::string fileName;
    std::string obstacle;  // a folder (with a file in it) or, ending in "!", a file
    std::string cause;
  };
  const Case cases[] = {
      {"a file where the folder should be", "blocker/prefs.json", "blocker!", "cannot create the folder"},
      {"a folder where the temp file goes", "prefs.json", "prefs.json.tmp", "cannot write"},
      {"a folder where the file goes", "prefs.json", "prefs.json", "cannot replace it"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempAssets dir;
    const auto file = dir.root() / c.fileName;
    // The marker is cut off for the real name: "blocker!" becomes a file called "blocker", just
    // where the parent folder of prefs.json should be. back() needs a non-empty string, so each
    // case must name an obstacle.
    const bool obstacleIsFile = c.obstacle.back() == '!';
    const auto obstacle = dir.root() / (obstacleIsFile ? c.obstacle.substr(0, c.obstacle.size() - 1) : c.obstacle);
    // Built before the obstacle appears, so loading meets nothing unusual and only the save runs
    // into it.
    FilePrefs p(file);
    if (obstacleIsFile)
      std::ofstream(obstacle) << "x";
    else
      dir.write(c.obstacle + "/keep", "x");
    p.setInt("Music", 1);
    ASSERT_FALSE(p.lastSave().ok());
    EXPECT_NE(p.lastSave().error().find(file.string()), std::string::npos) << p.lastSave().error();
    EXPECT_NE(p.lastSave().error().find(c.cause), std::string::npos) << p.lastSave().error();
    // Asks for a regular file because in the second case the obstacle is itself a folder with this
    // name and is still there.
    EXPECT_FALSE(std::filesystem::is_regular_file(file.string() + ".tmp"));
    EXPECT_EQ(p.getInt("Music"), 1);
    // The obstacle still stands, so this value too lives only in memory until save() below.
    p.setString("USERID", "abc");
    std::filesystem::remove_all(obstacle);
    EXPECT_TRUE(p.save().ok());
    EXPECT_EQ(FilePrefs(file).getInt("Music"), 1);
    EXPECT_EQ(FilePrefs(file).getString("USERID"), "abc");
  }
}

TEST(Prefs, AFolderInTheFilesPlaceReadsAsUnreadableAndIsMovedAside) {
  test::TempAssets dir;
  const auto file = dir.root() / "prefs.json";
  dir.write("prefs.json/keep", "x");
  std::string problem;
  FilePrefs p(file, &problem);
  EXPECT_FALSE(problem.empty());
  p.setInt("Music", 1);
  EXPECT_TRUE(p.lastSave().ok()) << p.lastSave().error();
  // The folder is moved whole, so its content turns up under the new name.
  EXPECT_TRUE(std::filesystem::exists(file.string() + ".corrupt/keep"));
  EXPECT_EQ(FilePrefs(file).getInt("Music"), 1);
}

TEST(Prefs, ACorruptFileThatCannotBeMovedAsideIsNotWrittenOver) {
  test::TempAssets dir;
  const auto file = dir.root() / "prefs.json";
  std::ofstream(file) << "{ not json";
  // A folder with something in it already holds the ".corrupt" name, so the damaged file has
  // nowhere to go.
  dir.write("prefs.json.corrupt/keep", "x");
  FilePrefs p(file);
  p.setString("USERID", "fresh");
  EXPECT_NE(p.lastSave().error().find("not written over"), std::string::npos) << p.lastSave().error();
  EXPECT_EQ((std::stringstream() << std::ifstream(file).rdbuf()).str(), "{ not json");
  // Once the name is free, the same object's save() does both steps: it moves the old text aside,
  // then writes.
  std::filesystem::remove_all(file.string() + ".corrupt");
  EXPECT_TRUE(p.save().ok());
  EXPECT_EQ((std::stringstream() << std::ifstream(file.string() + ".corrupt").rdbuf()).str(), "{ not json");
  EXPECT_EQ(FilePrefs(file).getString("USERID"), "fresh");
}

TEST(Prefs, DeviceIdIsARandomUuidKeptInThePreferences) {
  World a;
  World b;
  const std::string id = a.deviceId();
  // UUID text is 32 hex digits and 4 hyphens. Index 14 follows 8 digits, a hyphen, 4 digits and a
  // hyphen, and holds the version, where 4 means random.
  EXPECT_EQ(id.size(), 36u);
  EXPECT_EQ(id[14], '4');
  EXPECT_EQ(a.deviceId(), id);
  EXPECT_NE(b.deviceId(), id);
}

}  // namespace
}  // namespace skirmish
