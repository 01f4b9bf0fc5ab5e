// The Sniper's scope on the HUD of the player's client.

#include <gtest/gtest.h>

#include "heroes/classes/sniper_controller.h"
#include "platform/render.h"
#include "tests/heroes/support/support_room.h"

namespace skirmish::test {
namespace {

// The camera is set to this width before each test. It differs from the scope's 12, so open() and
// closed() can never both be true.
constexpr float kNormalView = 60.0f;

class SniperScope : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(room.open({HeroId::Sniper, HeroId::Soldier, false}));
    World& world = room.match.world(0);
    gui = Hud::instan(world);
    ASSERT_NE(gui, nullptr);
    // The arena's HUD may not carry the scope's pieces yet: give it what the scope uses.
    GameObject& cam = *arena(world).camFPS;
    camera = cam.getComponent<Camera>();
    if (camera == nullptr) camera = &cam.addComponent<Camera>();
    camera->setFieldOfView(kNormalView);
    // Pieces the HUD already has are kept, and only an empty reference gets a plain object. Both
    // are filled before SetCharacter runs, so the HUD has them when it takes the Sniper.
    for (Ref<GameObject>* piece : {&gui->sniperScope, &gui->sniperScopeBtn}) {
      if (!*piece) *piece = &world.createObject("ScopePiece", &gui->transform());
    }
    gui->SetCharacter(*room.hero);
    sniper = dynamic_cast<SniperController*>(room.hero->characterController.get());
    ASSERT_NE(sniper, nullptr) << "the Sniper's template carries his class";
  }
  // Both helpers test the overlay and the camera together. A half-switched view, such as the
  // overlay gone with the camera still at 12, is neither open nor closed and fails either check.
  bool open() const { return gui->sniperScope->activeSelf() && camera->fieldOfView() == 12.0f; }
  bool closed() const { return !gui->sniperScope->activeSelf() && camera->fieldOfView() == kNormalView; }
  void shoot() {
    sniper->UITouchFireDown();
    // A single simulation step passes between press and release, so the waits that follow start
    // practically at the shot.
    room.match.sim().step();
    sniper->UITouchFireUp();
  }

  SupportRoom room;
  Hud* gui = nullptr;
  Camera* camera = nullptr;
  SniperController* sniper = nullptr;
};

TEST_F(SniperScope, NarrowsTheFirstPersonViewTo12AndRestoresIt) {
  EXPECT_TRUE(gui->sniperScopeBtn->activeSelf()) << "the button shows for the Sniper";
  gui->Scope();
  EXPECT_TRUE(gui->scoping);
  EXPECT_TRUE(open());
  gui->Scope();
  EXPECT_FALSE(gui->scoping);
  EXPECT_TRUE(closed());

  sniper->SwitchTPS();
  gui->Scope();
  EXPECT_FALSE(gui->scoping) << "no scope in third person";
  EXPECT_TRUE(closed());
}

TEST_F(SniperScope, ClosesForEachShotAndReopensAfterSixTenthsOfTheShotTime) {
  gui->Scope();
  // With a timeShot of 1 s this would be 0.6 s, and the checks below would fall at 0.5 s, still
  // closed, and 0.7 s, open again.
  const double back = 0.6 * sniper->timeShot;
  shoot();
  EXPECT_TRUE(closed()) << "the shot closes the view";
  EXPECT_TRUE(gui->scoping) << "but the scope is still wanted";
  room.run(back - 0.1);
  EXPECT_TRUE(closed());
  room.run(0.2);
  EXPECT_TRUE(open());

  // A full shot time passes first, so the wait between shots cannot hold back the second one.
  room.run(sniper->timeShot);
  shoot();
  room.run(back / 2.0);
  gui->Scope();  // the player closes it meanwhile
  EXPECT_FALSE(gui->scoping);
  // By now one and a half times the reopening delay has passed since the shot, so a reopening
  // still pending would have shown.
  room.run(back);
  EXPECT_TRUE(closed()) << "a scope closed meanwhile stays closed";
}

TEST_F(SniperScope, DeathLeavesTheScope) {
  gui->Scope();
  ASSERT_TRUE(open());
  room.hero->healthController->Death(room.hero->playerID);
  EXPECT_FALSE(gui->scoping);
  EXPECT_TRUE(closed());
}

}  // namespace
}  // namespace skirmish::test
