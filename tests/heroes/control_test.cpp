/*
 * Checks hero controls across a network room: weapons, fire, ultimate, dances, aim, and worn
 * items. Most tests act on the hero owned by client 0 and watch its copy on client 1, either
 * through message handlers that log what arrives or through the copy's own state. Some swap in a
 * controller that counts shots instead of making them. Simulated time must be stepped between an
 * action and its check, since messages and routines advance only with the frames. The impostor
 * test runs its own three-client room, and the worn items use a single hero on a stage.
 */
#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "heroes/animation_event_relay.h"
#include "heroes/bone_follower.h"
#include "heroes/character_stat.h"
#include "heroes/damage.h"
#include "heroes/fire_button_controller.h"
#include "heroes/hero_controller.h"
#include "heroes/match_hooks.h"
#include "match/hud.h"
#include "platform/animation.h"
#include "platform/realtime/network_view.h"
#include "platform/ui.h"
#include "tests/heroes/hero_room.h"
#include "tests/heroes/hero_stage.h"

namespace skirmish::test {
namespace {

// Counts the owner's shots; its ultimate is that of a hero without an effect.
class CountingController : public HeroController {
 public:
  void Fire() override { ++fired; }
  void Ultimate() override {
    // Checked before anything else, so that a press during the cooldown neither uses the ultimate
    // nor starts another dance.
    if (!canUltimate) return;
    HeroController::Ultimate();
    if (!ArenaManager::instan(world())->startedGame) Fun();
  }
  int fired = 0;
};

// The new controller is added beside the hero's existing one, and `characterController` is pointed
// at it so the controls reach it. Callers step a frame before using it, which gives the new
// component its first frame.
CountingController& installCounting(Character& hero, float fireDelay) {
  auto& c = hero.gameObject().addComponent<CountingController>();
  c.timeFireDelay = fireDelay;
  hero.characterController = &c;
  return c;
}

// Each test gets a fresh two-client match. `hero` and `copy` are the same player seen from the two
// worlds, and the logs collect what the copy's side receives.
class ControlInRoom : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(match.meet());
    match.start();
    // The heroes exist only once the roster has filled in both worlds, so looking them up earlier
    // could give null.
    ASSERT_TRUE(match.sim().runUntil([&] { return rosterComplete(match, 2, 10); }, 60.0));
    hero = heroOf(match.world(0), 0);
    copy = heroOf(match.world(1), 0);
    // `hero` must belong to client 0: the tests press its controls and expect the messages to go
    // out to the copy.
    ASSERT_TRUE(hero != nullptr && copy != nullptr && hero->isMine());
  }
  RoomMatch match{{.clients = 2, .mode = 0, .matchTime = 300}};
  Character* hero = nullptr;
  Character* copy = nullptr;
  std::vector<bool> attackLog;
  std::vector<int> switchLog;
};

TEST_F(ControlInRoom, OnlyATwoWeaponHeroSwitchesToWeaponOneAndSaysSo) {
  // Indexed by the number of first-person visuals, 1 or 2, to count how many heroes of each kind
  // were tried.
  int seen[3] = {};
  for (const RosterEntry& e : MatchRoster::instance(match.world(0))->characters()) {
    Character* mine = e.character();
    Character* theirs = heroOf(match.world(1), e.playerID());
    // A switch has to start at the owner and be seen elsewhere, so this skips heroes that client 0
    // does not own, those missing in either world, and robots.
    if (mine == nullptr || theirs == nullptr || !mine->isMine() || mine->isROBOT) continue;
    switchLog.clear();
    theirs->view->handle<int>(*theirs, "RPC_SwitchWeapon",
                              [this](int w, const MessageInfo&) { switchLog.push_back(w); });
    HeroController& c = *mine->characterController;
    const bool twoWeapons = c.FPSVisuals.size() == 2;
    ++seen[c.FPSVisuals.size()];
    // A bot dances now and then while it waits for the battle, putting its weapon away:
    // its brain stands still here.
    if (const Transform* carrier = mine->transform().parent()) {
      if (auto* bot = carrier->gameObject().getComponent<BotHooks>()) bot->stopAllRoutines();
    }
    // Stopping the brain does not end a dance that has already begun, and that dance would still
    // keep the weapon away.
    c.CancelDance();
    c.SwitchWeapon(1);
    match.sim().runFor(0.3);
    EXPECT_EQ(c.currentWeapon, twoWeapons ? 1 : 0) << mine->heroName;
    // A single-weapon hero must stay on weapon 0 and also send nothing. A message the copies
    // merely ignored would still fail here.
    EXPECT_EQ(switchLog, twoWeapons ? std::vector<int>{1} : std::vector<int>{}) << mine->heroName;
    if (twoWeapons) {
      EXPECT_TRUE(c.weapons[1]->activeSelf() && !c.weapons[0]->activeSelf()) << mine->heroName;
      EXPECT_TRUE(c.FPSVisuals[1]->activeSelf() && !c.FPSVisuals[0]->activeSelf()) << mine->heroName;
    }
  }
  // The loop skips heroes, so without these two checks it could pass having tried only one kind,
  // or none.
  EXPECT_GT(seen[1], 0) << "a single-weapon hero was tried";
  EXPECT_GT(seen[2], 0) << "a two-weapon hero was tried";
}

// With a delay of 0.5 s, fire is released after 0.1 s. At 0.3 s the copy has heard only the start.
// At 0.9 s the delay is over, no shot was made, and the end of the attack has been sent.
TEST_F(ControlInRoom, ReleasingFireDuringTheFirstShotDelayFiresNothing) {
  copy->view->handle<bool>(*copy, "RPC_AttackAnimator", [this](bool s, const MessageInfo&) { attackLog.push_back(s); });
  CountingController& c = installCounting(*hero, 0.5f);
  match.sim().step();
  c.UITouchFireDown();
  match.sim().runFor(0.1);
  c.UITouchFireUp();
  match.sim().runFor(0.2);
  EXPECT_EQ(attackLog, std::vector<bool>{true}) << "the loop waits out the delay";
  match.sim().runFor(0.6);
  EXPECT_EQ(c.fired, 0);
  EXPECT_EQ(attackLog, (std::vector<bool>{true, false}));
}

TEST_F(ControlInRoom, FireWhileDeadDoesNothingAndDyingEndsTheLoopNextFrame) {
  copy->view->handle<bool>(*copy, "RPC_AttackAnimator", [this](bool s, const MessageInfo&) { attackLog.push_back(s); });
  CountingController& c = installCounting(*hero, 0.0f);
  match.sim().step();
  // Death comes before the press here, so no loop may start and the copy must hear nothing.
  hero->death = true;
  c.UITouchFireDown();
  match.sim().runFor(0.3);
  EXPECT_EQ(c.fired, 0);
  EXPECT_FALSE(c.shooting());
  EXPECT_TRUE(attackLog.empty());

  hero->death = false;
  c.UITouchFireDown();
  match.sim().runFor(0.3);
  // Taken just before the death. The finger is still down from then on, so only the loop's own
  // check of `death` can stop the count.
  const int firing = c.fired;
  EXPECT_GT(firing, 5) << "a shot every frame while held";
  hero->death = true;
  match.sim().runFor(0.3);
  EXPECT_EQ(c.fired, firing);
  EXPECT_EQ(attackLog, (std::vector<bool>{true, false}));
}

// The label shows whole seconds left, starting at "9" for a ten-second cooldown. After 9.5 s it
// reads "0" while the ultimate is still blocked, and at 10.5 s the button is uncovered.
TEST_F(ControlInRoom, TheUltimateBeforeTheBattleOnlyDancesWithATenSecondCooldown) {
  ASSERT_FALSE(arena(match.world(0)).startedGame);
  CountingController& c = installCounting(*hero, 0.0f);
  match.sim().step();
  c.Ultimate();
  EXPECT_TRUE(c.dancing);
  EXPECT_FALSE(c.canUltimate);
  Hud& gui = *hero->gUIController.as<Hud>();
  EXPECT_TRUE(gui.hideUltimateButton->activeSelf()) << "the button is covered while it cools down";
  EXPECT_EQ(gui.txtTimeUltimate->text(), "9");
  c.Ultimate();  // still cooling down
  match.sim().runFor(9.5);
  EXPECT_FALSE(c.canUltimate);
  EXPECT_EQ(gui.txtTimeUltimate->text(), "0");
  match.sim().runFor(1.0);
  EXPECT_TRUE(c.canUltimate);
  EXPECT_FALSE(gui.hideUltimateButton->activeSelf());
}

TEST_F(ControlInRoom, TheThirdPersonViewCoversTheControlsAndClosesAnOpenScope) {
  HeroController& c = *hero->characterController;
  Hud& gui = *hero->gUIController.as<Hud>();
  ASSERT_TRUE(hero->FPSMode);
  // Puts the HUD in the state of an open scope by hand. Both the flag and the scope object are
  // set, because leaving first person has to clear both.
  gui.scoping = true;
  gui.sniperScope->setActive(true);
  c.SwitchTPS();
  EXPECT_FALSE(hero->FPSMode);
  EXPECT_TRUE(gui.blockPanel->activeSelf());
  EXPECT_FALSE(gui.scoping);
  EXPECT_FALSE(gui.sniperScope->activeSelf());
  c.SwitchFPS();
  EXPECT_TRUE(hero->FPSMode);
  EXPECT_FALSE(gui.blockPanel->activeSelf());
}

// The HUD walks the local hero every frame; its copies hear only of a new walk.
TEST_F(ControlInRoom, TheWalkReachesTheCopiesOnlyWhenItChanges) {
  std::vector<Vec2> walks;
  copy->view->handle<float, float>(*copy, "RPC_MomentAnimator",
                                   [&](float x, float y, const MessageInfo&) { walks.emplace_back(x, y); });
  match.sim().runFor(1.0);
  EXPECT_TRUE(walks.empty()) << "standing still";
  // The axis is held for a whole second, many frames long, yet one message is expected. Letting go
  // adds exactly one more, with a zero walk that stops the copy.
  match.world(0).input().setAxis("Vertical", 1.0f);
  match.sim().runFor(1.0);
  EXPECT_EQ(walks, std::vector<Vec2>{Vec2(0.0f, 1.0f)});
  match.world(0).input().setAxis("Vertical", 0.0f);
  match.sim().runFor(0.5);
  EXPECT_EQ(walks, (std::vector<Vec2>{Vec2(0.0f, 1.0f), Vec2(0.0f)}));
}

// A peer's walk blend lands within the ±2 a walk or a strafe sends.
TEST_F(ControlInRoom, APeersWalkBlendIsClampedOnTheCopy) {
  const Animator* copyAnimator = copy->TPS->getComponent<Animator>();
  ASSERT_NE(copyAnimator, nullptr);
  for (const auto& [x, y, wantX, wantY] : {std::tuple{5.0f, -9.0f, 2.0f, -2.0f}, {1.5f, -0.5f, 1.5f, -0.5f}}) {
    // Sent directly, past the input, because 5 and -9 are beyond what a walk produces. The first
    // pair arrives as 2 and -2; the second, 1.5 and -0.5, lies within the limits and arrives
    // unchanged.
    hero->heroRPC_Functions->SendMomentAnimator(x, y);
    match.sim().runFor(0.2);
    EXPECT_FLOAT_EQ(copyAnimator->getFloat("X"), wantX) << x;
    EXPECT_FLOAT_EQ(copyAnimator->getFloat("Y"), wantY) << y;
  }
}

// The HUD's fire button at (1600, 300).
GameObject& makeFireButton(World& world) {
  GameObject& button = world.createObject("FireButton");
  button.transform().setPosition(Vec3(1600.0f, 300.0f, 0.0f));
  // The area is 200 units on each side, so a touch at the button's own position lands inside it.
  button.addComponent<ui::RectTransform>().setSize(200.0f, 200.0f);
  button.addComponent<ui::DragArea>();
  button.addComponent<FireButtonController>();
  return button;
}

// Through the input layer, as a finger on the screen does it.
TEST_F(ControlInRoom, TheFireButtonFiresWhilePressedAndItsDragTurnsTheView) {
  CountingController& c = installCounting(*hero, 0.0f);
  World& world = match.world(0);
  GameObject& button = makeFireButton(world);
  match.sim().step();
  const CharacterMovement& movement = *hero->gameObject().getComponent<CharacterMovement>();
  const float yaw = movement.yaw();

  world.input().pointerDown({1600.0f, 300.0f});
  match.sim().runFor(0.2);
  EXPECT_GT(c.fired, 0);
  world.input().pointerMove({1650.0f, 300.0f});
  match.sim().step();
  EXPECT_NEAR(button.transform().position().x, 1650.0f, 1e-3f) << "the button follows the finger";
  // The drag is 50 units to the right, and the yaw must turn by `rotationSpeed` for each unit.
  EXPECT_NEAR(movement.yaw() - yaw, movement.rotationSpeed * 50.0f, 1e-3f);
  world.input().pointerUp({1650.0f, 300.0f});
  match.sim().step();
  // Read one frame after the release, so a shot made while the release was still being handled
  // does not count against it.
  const int fired = c.fired;
  match.sim().runFor(0.2);
  EXPECT_EQ(c.fired, fired) << "letting go stops the fire";
  EXPECT_NEAR(button.transform().position().x, 1600.0f, 1e-3f) << "and puts the button back";
}

// Destroyed under the finger (the HUD or the world going), the button lets the fire go,
// and its area's release reaches no controller that is gone.
TEST_F(ControlInRoom, AFireButtonDestroyedWhileHeldStopsTheFire) {
  CountingController& c = installCounting(*hero, 0.0f);
  World& world = match.world(0);
  GameObject& button = makeFireButton(world);
  match.sim().step();
  world.input().pointerDown({1600.0f, 300.0f});
  match.sim().runFor(0.2);
  ASSERT_GT(c.fired, 0);
  // The pointer is never lifted, so no release event helps: the button's own end has to stop the
  // fire.
  world.destroy(button);
  match.sim().step();
  const int fired = c.fired;
  match.sim().runFor(0.2);
  EXPECT_EQ(c.fired, fired);
}

// A bot moves its aim point itself rather than looking; its copies must aim there too.
TEST_F(ControlInRoom, CopiesAimAtTheOwnersAimPointHoweverItWasMoved) {
  const CharacterMovement& owner = *hero->gameObject().getComponent<CharacterMovement>();
  const CharacterMovement& there = *copy->gameObject().getComponent<CharacterMovement>();
  auto aimDirection = [](const CharacterMovement& m) {
    // Only the direction is compared, not the distance to the aim point.
    return glm::normalize(m.targetLook->transform().position() - m.FPS->transform().position());
  };
  for (int i = 0; i < 30; ++i) {
    const Transform& body = hero->transform();
    // The point is placed 6 ahead and 10 up without a call to `Look`. Setting it again each frame
    // keeps it there while the copy catches up.
    owner.targetLook->transform().setPosition(body.position() + body.forward() * 6.0f + Vec3(0.0f, 10.0f, 0.0f));
    match.sim().step();
  }
  // A dot product of 0.995 allows about 5.7 degrees between the two directions.
  EXPECT_GT(glm::dot(aimDirection(there), aimDirection(owner)), 0.995f);
}

// With music off, nothing plays before, during or after the dance. With music on, the dance
// silences it and `CancelDance` brings it back.
TEST_F(ControlInRoom, DanceSixReplacesTheMusicAndRestartsItOnlyWhenMusicIsOn) {
  ArenaManager& a = arena(match.world(0));
  ASSERT_TRUE(a.audioSource && a.gUIController);
  HeroController& c = *hero->characterController;
  for (bool musicOn : {false, true}) {
    a.gUIController->offMusic = !musicOn;
    if (musicOn) a.audioSource->play();
    // Counted as a difference, because cues from the first pass are still in the total on the
    // second.
    const int cues = cueCount(match.world(0), c.kazokick);
    c.Dance(6);
    EXPECT_TRUE(c.dancing);
    EXPECT_FALSE(a.audioSource->isPlaying()) << "the dance's clip replaces the music";
    EXPECT_EQ(cueCount(match.world(0), c.kazokick), cues + 1);
    c.CancelDance();
    EXPECT_FALSE(c.dancing);
    EXPECT_EQ(a.audioSource->isPlaying(), musicOn) << "music on: " << musicOn;
  }
}

// Counts the third-person shots made on this client.
class ShotCounter : public HeroController {
 public:
  // `Shoot` applies the limit and then calls this, so counting here gives the shots that got
  // through.
  void _Shoot() override { ++shots; }
  int shots = 0;
};

// Of the first 100 requests the copy makes 30. A second later another 100 bring it to 60, which
// also shows that the 70 refused ones were dropped rather than saved up. The owner makes its full
// 100.
TEST_F(ControlInRoom, ACopyMakesAtMostThirtyShotsASecondHoweverManyAreAsked) {
  auto& onCopy = copy->gameObject().addComponent<ShotCounter>();
  auto& onOwner = hero->gameObject().addComponent<ShotCounter>();
  match.sim().step();
  for (int i = 0; i < 100; ++i) {
    onCopy.Shoot();
    onOwner.Shoot();
  }
  EXPECT_EQ(onCopy.shots, 30);
  EXPECT_EQ(onOwner.shots, 100) << "the owner's own events are not bounded";
  match.sim().runFor(1.0);
  for (int i = 0; i < 100; ++i) onCopy.Shoot();
  EXPECT_EQ(onCopy.shots, 60) << "a new second, a new allowance";
}

// On a copy, whose third-person model plays the attack clips.
TEST_F(ControlInRoom, TheCloseAttackEventOpensTheNearZoneForAnInstant) {
  HeroController& c = *copy->characterController;
  GameObject& zone = match.world(1).createObject("NearZone");
  zone.transform().setParent(&copy->transform());
  c.damageNear = &zone.addComponent<Damage>();
  // Closed to begin with, so that finding it active can only be the event's doing.
  zone.setActive(false);
  auto* relay = copy->TPS->getComponent<AnimationEventRelay>();
  ASSERT_NE(relay, nullptr);
  // The event is called by method name, the way an animation clip names it, so renaming the method
  // would break this link without a compile error.
  ASSERT_TRUE(relay->invokeMethod("ActiveDamageNear"));
  EXPECT_TRUE(zone.activeSelf());
  match.sim().runFor(0.1);
  EXPECT_FALSE(zone.activeSelf()) << "closed 0.06 s later";
}

// In the impostor mode the match's end leaves the heroes free to walk about.
TEST(ImpostorEnd, TheMatchEndLeavesHeroesAliveAndMoving) {
  RoomMatch match{{.clients = 3, .mode = 4, .matchTime = 300}};
  ASSERT_TRUE(match.meet());
  match.start();
  ASSERT_TRUE(match.sim().runUntil([&] { return rosterComplete(match, 3, 3); }, 60.0));
  Character& hero = *heroOf(match.world(0), 0);
  CharacterMovement& movement = *hero.gameObject().getComponent<CharacterMovement>();
  match.sim().runFor(0.5);
  // The end is applied directly to this one hero's movement instead of playing the match out.
  movement.EndGame();
  EXPECT_FALSE(hero.death);
  const float yaw = movement.yaw();
  movement.Look(Vec2(10.0f, 0.0f));
  EXPECT_NE(movement.yaw(), yaw) << "still looking about";
}

// `worn` is the expected outcome for both items together: each case has either two valid ids or
// two that must be refused.
struct WornCase {
  std::string name;
  std::string helmet;
  std::string misc;
  bool worn;
};

class WornItems : public ::testing::TestWithParam<WornCase> {};

// Refused items must leave no trace: no child under the helmet's mount and no bone follower. An
// accepted helmet hangs as a child of the mount, while the misc item is kept in place by copying
// the hero's bones.
TEST_P(WornItems, OnlyKnownItemsInsideTheirFoldersAreWorn) {
  const WornCase& c = GetParam();
  HeroStage stage;
  HeroController& controller = *stage.hero->characterController;
  GameObject& helmetPos = *stage.hero->characterStat->helmetPos;
  controller.WearHelmet(c.helmet);
  controller.WearMisc(c.misc);
  // The follower moves its bones during a frame, so the positions below can only be compared after
  // one.
  stage.world->step();
  EXPECT_EQ(helmetPos.transform().childCount(), c.worn ? 1 : 0);
  EXPECT_EQ(controller.alignBones.alive(), c.worn);
  // The checks that follow read the helmet's object and the follower, which do not exist when the
  // items were refused.
  if (!c.worn) return;
  EXPECT_EQ(helmetPos.transform().child(0).gameObject().name(), c.helmet);
  const BoneFollower& follower = *controller.alignBones;
  EXPECT_EQ(follower.pairedBones(), 4u) << "Hips, Spine, Spine1 and Spine2 follow the hero's";
  const Vec3 heroSpine = findBelow(*stage.hero->characterStat->bone, "Spine2")->transform().position();
  EXPECT_NEAR(glm::distance(findBelow(follower.gameObject(), "Spine2")->transform().position(), heroSpine), 0.0f,
              1e-4f);
}

// The ids with "../" lead back to the very items the first case wears, so they must be refused for
// leaving the folder and not because nothing is found there. The case names become test names and
// can hold no spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(Cases, WornItems,
                         ::testing::Values(WornCase{"CatalogueItems", "spy_fedora", "team_cape", true},
                                           WornCase{"UnknownIds", "no_such_hat", "no_such_cape", false},
                                           WornCase{"PathsOutOfTheirFolders", "../Helmets/spy_fedora",
                                                    "../Miscs/team_cape", false}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace skirmish::test
