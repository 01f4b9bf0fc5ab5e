/*
 * Checks two things on heroes built from the real asset templates: the materials worn after a team
 * is assigned, and a health bar filled before the first frame. The team test notes each mesh's
 * materials, calls `SetInfor`, and compares the result with what the hero's own blue sets predict.
 * It runs once for each pairing of hero and team listed at the end.
 */
#include <gtest/gtest.h>

#include "heroes/character.h"
#include "heroes/health_controller.h"
#include "platform/render/mesh_materials.h"
#include "tests/assets/asset_world.h"

namespace skirmish {
namespace {

// Returns null when the template cannot be instantiated, so callers have to assert on the pointer
// before using it.
GameObject* makeHero(World& world, const std::string& path) {
  auto made = world.instantiate(path, Vec3(0.0f), kIdentityRotation);
  return made ? made.value() : nullptr;
}

// A missing mesh yields an empty list. Both sides of a comparison are then empty, and heroes
// without a backpack or a second weapon need no special case.
std::vector<std::string> worn(const Ref<MeshMaterials>& mesh) {
  return mesh ? mesh->materials() : std::vector<std::string>{};
}

// Team colours: team 1 wears the blue sets, team 0 the template's own; a robot keeps its
// body and backpack.
struct TeamCase {
  std::string hero;  // template path under Characters/
  Team team;
};

class TeamMaterials : public ::testing::TestWithParam<TeamCase> {};

TEST_P(TeamMaterials, TeamOneWearsTheBlueSetsForTheMeshesItHas) {
  auto world = test::makeAssetWorld();
  GameObject* object = makeHero(*world, "Characters/" + GetParam().hero);
  ASSERT_NE(object, nullptr);
  Character& hero = *object->getComponent<Character>();
  // With no blue set, the expected body would be the hero's own materials and the comparison would
  // pass without showing anything.
  ASSERT_FALSE(hero.blueTeamMats.empty());
  // These must be copied before `SetInfor`, which replaces the materials they are compared with.
  const auto body = worn(hero.skinned), backpack = worn(hero.backpackMesh);
  const auto weapon0 = worn(hero.weapon0), weapon1 = worn(hero.weapon1);
  hero.SetInfor(GetParam().team, "Tester", 0);
  const bool blue = GetParam().team == kTeamBlue;
  // A mesh the hero lacks wears nothing either way.
  auto expected = [](const Ref<MeshMaterials>& mesh, bool paint, const auto& set, const auto& own) {
    // The blue set is expected only when the mesh exists, the part is painted and the set has
    // entries. Otherwise the mesh keeps its own materials.
    return mesh && paint && !set.empty() ? set : own;
  };
  // Only the body and backpack depend on this. The weapons below use `blue` itself, so a robot on
  // the blue team keeps its body but still carries blue weapons.
  const bool bodyPainted = blue && !hero.isROBOT;
  EXPECT_EQ(worn(hero.skinned), expected(hero.skinned, bodyPainted, hero.blueTeamMats, body));
  EXPECT_EQ(worn(hero.backpackMesh), expected(hero.backpackMesh, bodyPainted, hero.backpackBlue, backpack));
  EXPECT_EQ(worn(hero.weapon0), expected(hero.weapon0, blue, hero.weapon0Materials, weapon0));
  EXPECT_EQ(worn(hero.weapon1), expected(hero.weapon1, blue, hero.weapon1Materials, weapon1));
  if (blue) {
    // The comparisons above would also hold if the blue set were empty or equal to the template's
    // own, so this demands a visible change.
    EXPECT_NE(worn(hero.weapon0), weapon0) << "the blue weapon shows";
  }
  EXPECT_EQ(hero.enemyTeam, blue ? kTeamRed : kTeamBlue);
}

INSTANTIATE_TEST_SUITE_P(ByHeroAndTeam, TeamMaterials,
                         ::testing::Values(TeamCase{"General/Soldier", kTeamRed},
                                           TeamCase{"General/Soldier", kTeamBlue}, TeamCase{"General/Heavy", kTeamRed},
                                           TeamCase{"General/Heavy", kTeamBlue}, TeamCase{"General/Medic", kTeamBlue},
                                           TeamCase{"Robot/RobotSoldier", kTeamRed},
                                           TeamCase{"Robot/RobotSoldier", kTeamBlue}),
                         [](const auto& info) {
                           // A test name may not contain a slash, so only the part after it is
                           // used: "General/Soldier" on team 1 becomes "SoldierTeam1".
                           std::string name = info.param.hero.substr(info.param.hero.find('/') + 1);
                           return name + "Team" + std::to_string(info.param.team);
                         });

// A health set before its first frame (a sentry finished for a late joiner) fills its bar.
TEST(HealthBar, ASetBeforeTheFirstFrameShows) {
  auto world = test::makeAssetWorld();
  GameObject* object = makeHero(*world, "Characters/General/Soldier");
  ASSERT_NE(object, nullptr);
  HealthController& health = *object->getComponent<HealthController>();
  // No frame is stepped between creating the hero and this call, so the bar has to be found and
  // filled by the call itself. Half of the maximum health must give a fill of 0.5.
  health.UpdateHealth(static_cast<float>(health.maxHealth) / 2.0f);
  ASSERT_TRUE(health.fillHealth);
  EXPECT_FLOAT_EQ(health.fillHealth->fillAmount(), 0.5f);
}

}  // namespace
}  // namespace skirmish
