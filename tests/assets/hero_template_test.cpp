// The hero templates: each builds with every layer, stands on a hero-sized capsule with its
// feet at the root, carries the parts the hero code reaches by name, and runs animators
// whose clips only move bones the template has.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "common/types.h"
#include "heroes/bone_follower.h"
#include "heroes/hero_controller.h"
#include "match/ui_on_health_controller.h"
#include "tests/assets/asset_world.h"

namespace skirmish::test {
namespace {

struct HeroCase {
  HeroId id;
  int weapons;  // first-person weapon visuals: two for heroes that switch weapons
};

const HeroCase kHeroes[] = {
    {HeroId::Soldier, 1}, {HeroId::Heavy, 2},    {HeroId::Sniper, 1}, {HeroId::Spy, 2},   {HeroId::Demoman, 1},
    {HeroId::Pyro, 1},    {HeroId::Engineer, 2}, {HeroId::Scout, 2},  {HeroId::Medic, 2},
};

void PrintTo(const HeroCase& hero, std::ostream* out) { *out << heroName(hero.id); }

class HeroTemplateTest : public ::testing::TestWithParam<HeroCase> {
 protected:
  void SetUp() override {
    world = makeAssetWorld();
    name = std::string(heroName(GetParam().id));
    auto made = world->instantiate("Characters/General/" + name, Vec3(0.0f), kIdentityRotation);
    ASSERT_TRUE(made.ok()) << made.error();
    hero = made.value();
  }
  GameObject* part(std::string_view partName) const { return findBelow(*hero, partName); }
  GameObject* partBelow(std::string_view parent, std::string_view partName) const {
    GameObject* p = part(parent);
    return p != nullptr ? findBelow(*p, partName) : nullptr;
  }
  std::string controllerOf(GameObject* o) const {
    if (o == nullptr) return "no object";
    auto* animator = o->getComponent<Animator>();
    if (animator == nullptr || animator->controller() == nullptr) return "no controller";
    return animator->controller()->file();
  }

  std::unique_ptr<World> world;
  std::string name;
  GameObject* hero = nullptr;
};

TEST_P(HeroTemplateTest, StandsOnAHeroSizedCapsuleWithASwitchedOffDamageReceiver) {
  EXPECT_EQ(hero->name(), name) << "the template's root name is its resource name";
  EXPECT_EQ(hero->tag(), "Player");

  auto* mover = hero->getComponent<CapsuleMover>();
  ASSERT_NE(mover, nullptr);
  EXPECT_GE(mover->height(), 1.8f);
  EXPECT_LE(mover->height(), 2.2f);
  EXPECT_GE(mover->radius(), 0.3f);
  EXPECT_LE(mover->radius(), 0.55f);
  EXPECT_NEAR(mover->center().y - mover->height() / 2.0f, 0.0f, 0.01f) << "the root is at the feet";

  // The body collider a bot takes over from the mover: solid, off until then.
  auto* body = hero->getComponent<CapsuleCollider>();
  ASSERT_NE(body, nullptr);
  EXPECT_FALSE(body->isTrigger());
  EXPECT_FALSE(body->enabled());

  GameObject* groundCheck = part("groundCheck");
  ASSERT_NE(groundCheck, nullptr);
  EXPECT_NEAR(groundCheck->transform().position().y, 0.0f, 0.15f);

  GameObject* receiver = part("DamageReceiver");
  ASSERT_NE(receiver, nullptr);
  EXPECT_FALSE(receiver->activeSelf()) << "switched on by the owning client at battle start";
  EXPECT_NE(receiver->tag(), "Player") << "one Player collider per hero, or zones count it twice";
  auto* zone = receiver->getComponent<CapsuleCollider>();
  ASSERT_NE(zone, nullptr);
  EXPECT_TRUE(zone->isTrigger());
  EXPECT_GE(zone->radius(), mover->radius()) << "shots meet the receiver before the body";
  EXPECT_GE(zone->height(), mover->height());
}

TEST_P(HeroTemplateTest, HasTheBonesAndViewRootsTheHeroCodeUses) {
  GameObject* tps = part("TPS");
  GameObject* fps = part("FPS");
  ASSERT_NE(tps, nullptr);
  ASSERT_NE(fps, nullptr);
  EXPECT_TRUE(tps->activeSelf()) << "every copy starts in third person";
  EXPECT_FALSE(fps->activeSelf());
  for (const char* bone : {"Hips", "Spine", "Spine1", "Spine2", "Neck", "Head", "LeftHand", "RightHand", "Weapon"}) {
    EXPECT_NE(findBelow(*tps, bone), nullptr) << bone;
  }
  EXPECT_NE(partBelow("Head", "helmetPos"), nullptr);
  GameObject* weaponBone = tps != nullptr ? findBelow(*tps, "Weapon") : nullptr;
  ASSERT_NE(weaponBone, nullptr);
  EXPECT_NE(findBelow(*weaponBone, "shootPoint"), nullptr);

  EXPECT_NE(findBelow(*fps, "camFPSPos"), nullptr);
  const int weapons = GetParam().weapons;
  for (int i = 0; i < 2; ++i) {
    Transform* slot = fps->transform().find("Weapon" + std::to_string(i));
    GameObject* visual = slot != nullptr ? &slot->gameObject() : nullptr;
    EXPECT_EQ(visual != nullptr, i < weapons) << "FPS/Weapon" << i;
    if (visual != nullptr) {
      EXPECT_EQ(visual->activeSelf(), i == 0) << "FPS/Weapon" << i;
    }
  }

  for (const char* fill : {"Fill", "FillDown", "FillUp"}) {
    GameObject* f = partBelow("Bar", fill);
    ASSERT_NE(f, nullptr) << fill;
    EXPECT_NE(f->getComponent<ui::Image>(), nullptr) << fill;
  }
}

// The HUD fills both weapon buttons or neither; the floating bar paints its fill by team.
TEST_P(HeroTemplateTest, CarriesAWeaponIconPerButtonAndATeamColouredBar) {
  const auto* control = hero->getComponent<HeroController>();
  ASSERT_NE(control, nullptr);
  EXPECT_EQ(control->weaponIcons.size(), GetParam().weapons == 2 ? 2u : 0u);
  GameObject* head = part("HeadUI");
  ASSERT_NE(head, nullptr);
  auto* bar = head->getComponent<UIOnHealthController>();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->fillColor.size(), 2u);
  EXPECT_EQ(bar->fillHealth.get(), partBelow("Bar", "Fill")->getComponent<ui::Image>());
}

TEST_P(HeroTemplateTest, AnimatorsRunTheHerosControllersOnBonesItHas) {
  EXPECT_EQ(controllerOf(part("TPS")), "animators/heroes/" + name + "_TPS.json");
  EXPECT_EQ(controllerOf(partBelow("FPS", "View")), "animators/heroes/View_V.json");
  for (int i = 0; i < GetParam().weapons; ++i) {
    EXPECT_EQ(controllerOf(partBelow("FPS", "Weapon" + std::to_string(i))),
              "animators/heroes/" + name + "_FPS" + std::to_string(i) + ".json");
  }
  // A clip keyed on a bone the model lacks would pose nothing, silently.
  std::vector<Animator*> animators;
  hero->getComponentsInChildren(animators, true);
  EXPECT_GE(animators.size(), static_cast<std::size_t>(2 + GetParam().weapons));
  for (Animator* animator : animators) {
    ASSERT_NE(animator->controller(), nullptr);
    EXPECT_FALSE(animator->controller()->layers().empty()) << animator->controller()->file();
    for (const AnimatedBone& bone : animator->controller()->bones()) {
      if (bone.name.empty()) continue;
      EXPECT_NE(findBelow(animator->gameObject(), bone.name), nullptr)
          << animator->controller()->file() << " animates '" << bone.name << "', missing below "
          << animator->gameObject().name();
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Heroes, HeroTemplateTest, ::testing::ValuesIn(kHeroes),
                         [](const auto& info) { return std::string(heroName(info.param.id)); });

// The shop sells what the catalogue lists; a cosmetic without a template would be bought and
// never worn.
TEST(CosmeticTemplates, EveryHelmetAndItemOfTheCatalogueHasOne) {
  auto world = makeAssetWorld();
  auto catalogue = world->assets().file("config/catalogue.json");
  ASSERT_TRUE(catalogue.ok()) << catalogue.error();
  int checked = 0;
  for (const Json& item : (*catalogue.value())["Items"]) {
    const std::string itemClass = item.value("ItemClass", "");
    if (itemClass != "helmet" && itemClass != "misc") continue;
    const std::string id = item.value("ItemId", "");
    const std::string path = (itemClass == "helmet" ? "Items/Helmets/" : "Items/Miscs/") + id;
    auto made = world->instantiate(path, Vec3(0.0f), kIdentityRotation);
    ASSERT_TRUE(made.ok()) << path << ": " << made.error();
    if (itemClass == "misc") {
      EXPECT_NE(made.value()->getComponentInChildren<BoneFollower>(true), nullptr) << path << " follows no bones";
    }
    ++checked;
  }
  EXPECT_GT(checked, 0) << "the catalogue lists cosmetics";
}

}  // namespace
}  // namespace skirmish::test
