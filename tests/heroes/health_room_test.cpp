/*
 * Plays two-client matches to check how a hit, a death, the respawn countdown and the respawn come
 * out on both clients. The tests call TakeDamage or Death directly on a hero's HealthController,
 * usually in the world that owns him, step the simulation so that messages arrive, then read the
 * heroes, HUD or rosters again. Player 0 belongs to client 0 and player 1 to client 1; the same id
 * looked up in the other world gives the copy. The fixtures differ in how far the match has gone
 * before the test body and in what a player brings into it. The last tests check the impostor
 * list, both its colours and its parsing.
 */
#include <gtest/gtest.h>

#include "heroes/character_movement.h"
#include "heroes/character_stat.h"
#include "heroes/hero_controller.h"
#include "platform/animation.h"
#include "platform/render/mesh_materials.h"
#include "tests/heroes/hero_room.h"

namespace skirmish {
namespace {

using test::arena;
using test::heroOf;

constexpr int kClients = 2;
// Must stay an id that no player in the room has, because the plain-death test relies on the
// killer not being found.
constexpr PlayerId kUnknownKiller = 77;

CharacterMovement* movementOf(Character& hero) { return hero.characterMovement.get(); }

class HealthInRoom : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(match.meet());
    prepare();
    match.start();
    ASSERT_TRUE(match.sim().runUntil([&] { return test::rosterComplete(match, kClients, 10); }, 60.0));
  }
  // Runs after the clients have met and before the match starts, so an override can still change
  // what a player enters with.
  virtual void prepare() {}

  PlayerId enemyOf(World& world, PlayerId id) { return test::firstOnTeam(world, heroOf(world, id)->enemyTeam); }
  // Returns the live record, not a snapshot: a test that compares before and after must copy it.
  // The id must have a record on that client, since the pointer is not checked.
  const PlayerRecord& recordOn(int client, PlayerId id) {
    return *MatchRoster::instance(match.world(client))->record(id);
  }
  // Also true for a hero who has not died yet, so wait on it only after Death has been called on
  // the owner.
  bool backEverywhere(PlayerId id) {
    for (int i = 0; i < kClients; ++i) {
      if (heroOf(match.world(i), id)->death) return false;
    }
    return true;
  }

  // gtest builds a new fixture object for each test, so changed health, rosters and destroyed HUD
  // objects do not carry over to the next one.
  test::RoomMatch match{{.clients = kClients, .mode = 0, .matchTime = 120}};
};

// The battle under way: the local players are armed and in first person.
class HealthInBattle : public HealthInRoom {
 protected:
  void SetUp() override {
    HealthInRoom::SetUp();
    ASSERT_TRUE(test::startBattleSoon(match));
    // Each client keeps its own startedGame, so both are waited for; one being under way does not
    // mean the other is.
    ASSERT_TRUE(match.sim().runUntil(
        [&] { return arena(match.world(0)).startedGame && arena(match.world(1)).startedGame; }, 60.0));
    match.sim().runFor(0.5);
  }
};

// Client 1's player is a Pyro, a killer whose kind of damage is not 0.
class HealthWithAPyro : public HealthInRoom {
 protected:
  // Written into client 1's own run state, yet seen from client 0 as well, where the hero then has
  // damage type 3.
  void prepare() override { RunState::instan(match.world(1))->user.character_use = static_cast<int>(HeroId::Pyro); }
};

TEST_F(HealthInRoom, TheOwnerDecidesAHitAndDeathAndEveryClientCreditsThem) {
  Character* victim = heroOf(match.world(0), 0);
  ASSERT_NE(victim, nullptr);
  const Team enemy = victim->enemyTeam;
  PlayerId attacker = kNoPlayer;
  PlayerId mate = kNoPlayer;
  // Takes the first enemy and the first teammate. Player 0 is left out as a mate because he is the
  // victim himself.
  for (const RosterEntry& e : MatchRoster::instance(match.world(0))->characters()) {
    if (e.team() == enemy && attacker == kNoPlayer) attacker = e.playerID();
    if (e.team() == victim->team && e.playerID() != 0 && mate == kNoPlayer) mate = e.playerID();
  }
  ASSERT_NE(attacker, kNoPlayer);
  HealthController& health = *victim->healthController;
  const float full = health.currentHealth;
  health.TakeDamage(5.0f, mate);  // no friendly fire
  health.TakeDamage(5.0f, 0);     // no self-damage
  EXPECT_EQ(health.currentHealth, full);
  // Leaves exactly 10 whatever the class's full health is, so the amounts below work for any hero.
  health.TakeDamage(full - 10.0f, attacker);
  match.sim().runFor(0.5);
  Character* copy = heroOf(match.world(1), 0);
  ASSERT_NE(copy, nullptr);
  EXPECT_FLOAT_EQ(copy->healthController->currentHealth, 10.0f) << "RPC_TakeDamage reaches the copy";
  // The copy goes from 10 to 10 - 20 = -10 while the owner still has 10, so the two clients
  // disagree until the owner's next hit.
  copy->healthController->TakeDamage(20.0f, attacker);  // a copy below 0 waits for the owner
  EXPECT_FALSE(copy->death);
  health.TakeDamage(10.0f, attacker);  // exactly 0
  EXPECT_TRUE(victim->death);
  match.sim().runFor(0.5);
  EXPECT_TRUE(copy->death);
  // The copy was hit as well, but each roster must show one death and one kill, not two.
  for (int i = 0; i < 2; ++i) {
    const MatchRoster* r = MatchRoster::instance(match.world(i));
    EXPECT_EQ(r->record(0)->deaths, 1) << "client " << i;
    EXPECT_EQ(r->record(attacker)->kill, 1) << "client " << i;
  }
}

TEST_F(HealthInRoom, TheKillZoneCountsTheVictimsDeathAndNoKill) {
  Character* hero = heroOf(match.world(0), 0);
  ASSERT_NE(hero, nullptr);
  // With the victim's own id as the killer, his deaths rise by 1 and his kills stay at 0. No
  // simulation step separates the two calls, so the second must be stopped by what the first has
  // already set.
  hero->healthController->Death(hero->playerID);
  hero->healthController->Death(hero->playerID);  // a falling corpse dies once
  match.sim().runFor(0.5);
  for (int i = 0; i < 2; ++i) {
    const PlayerRecord* rec = MatchRoster::instance(match.world(i))->record(0);
    EXPECT_EQ(rec->deaths, 1) << "client " << i;
    EXPECT_EQ(rec->kill, 0) << "client " << i;
  }
}

TEST_F(HealthInBattle, AfterTheMatchEndNoHitOrDeathCountsAnywhere) {
  const PlayerId enemy = enemyOf(match.world(0), 0);
  arena(match.world(0)).OnEndGameMessage();
  // The end is announced on client 0 only; the test waits until client 1 has it too, because each
  // client refuses hits by its own state.
  ASSERT_TRUE(match.sim().runUntil([&] { return arena(match.world(1)).endGame; }, 5.0));
  // Copied by value and compared later as differences, since the battle may already have given
  // these players deaths, kills or damage.
  const PlayerRecord victimBefore = recordOn(0, 0);
  const PlayerRecord enemyBefore = recordOn(0, enemy);
  for (int i = 0; i < kClients; ++i) {  // the owner, then a copy (a shot still in flight there)
    HealthController& health = *heroOf(match.world(i), 0)->healthController;
    const float before = health.currentHealth;
    // Enough to kill from any health. Death is then called as well, so that its own refusal is
    // tested and not just the one in TakeDamage.
    health.TakeDamage(before + 50.0f, enemy);
    health.Death(enemy);
    EXPECT_EQ(health.currentHealth, before) << "client " << i;
    EXPECT_FALSE(health.death) << "client " << i;
  }
  match.sim().runFor(0.5);
  for (int i = 0; i < kClients; ++i) {
    EXPECT_EQ(recordOn(i, 0).deaths, victimBefore.deaths) << "client " << i;
    EXPECT_EQ(recordOn(i, enemy).kill, enemyBefore.kill) << "client " << i;
    EXPECT_EQ(recordOn(i, enemy).damage, enemyBefore.damage) << "client " << i;
  }
}

TEST_F(HealthInBattle, TheLocalPlayerDiesInThirdPersonAndComesBackInFirst) {
  Character* hero = heroOf(match.world(0), 0);
  CharacterMovement* movement = movementOf(*hero);
  ASSERT_TRUE(hero->gUIController && movement != nullptr);
  ASSERT_TRUE(hero->FPSMode);
  hero->healthController->Death(enemyOf(match.world(0), 0));
  // Checked with no simulation step after Death, so the change of view and the animation flags
  // must be set within the call itself.
  EXPECT_FALSE(hero->FPSMode);
  EXPECT_TRUE(movement->TPS->activeSelf()) << "the body shows";
  EXPECT_FALSE(movement->FPS->activeSelf());
  EXPECT_TRUE(movement->TPSAnimator->getBool("Death")) << "the body plays the death";
  EXPECT_FALSE(movement->FPSAnimator->getBool("Death")) << "not the arms";
  ASSERT_TRUE(match.sim().runUntil([&] { return !hero->death; }, 30.0));
  EXPECT_TRUE(hero->FPSMode);
  EXPECT_TRUE(movement->FPS->activeSelf());
  EXPECT_FALSE(movement->TPS->activeSelf());
}

// What a respawn puts back on every client: a bot's weapon, a copy's held weapon, the
// walking speed, and no briefcase.
TEST_F(HealthInBattle, ARespawnRearmsRestoresTheSpeedAndDropsTheBriefcase) {
  PlayerId bot = kNoPlayer;
  for (const RosterEntry& e : MatchRoster::instance(match.world(0))->characters()) {
    const HeroController* c = e.character()->characterController.get();
    // Needs a bot that client 0 owns, and at least two weapons so that the switch below has
    // another one to go to.
    if (e.character()->isBot && e.character()->isMine() && c->FPSVisuals.size() >= 2 && bot == kNoPlayer) {
      bot = e.playerID();
    }
  }
  ASSERT_NE(bot, kNoPlayer) << "a bot of client 0 with two weapons";
  const auto heroID = static_cast<HeroId>(heroOf(match.world(0), bot)->heroID);
  // The weapon the bot must hold after a respawn: 0 for Heavy and Scout, 1 for the others. The
  // switch to 1 - botWeapon puts the other in his hands first, so the respawn has something to
  // undo.
  const int botWeapon = heroID == HeroId::Heavy || heroID == HeroId::Scout ? 0 : 1;
  heroOf(match.world(0), bot)->characterController->SwitchWeapon(1 - botWeapon);
  match.sim().runFor(0.3);
  // One hero owned by each client, spoiled by hand in both worlds, so each client must put back
  // its own state, for the owner and for the copy.
  for (const PlayerId id : {bot, PlayerId{1}}) {
    for (int i = 0; i < kClients; ++i) {
      Character* hero = heroOf(match.world(i), id);
      HeroController& control = *hero->characterController;
      movementOf(*hero)->speed = 1.0f;
      control.isHoldVali = true;
      // With an empty list the loop that checks the hidden briefcase would pass without looking at
      // anything.
      ASSERT_FALSE(control.valiVisuals.empty());
      for (const Ref<GameObject>& v : control.valiVisuals) v->setActive(true);
      if (id == 1 && i == 0) control.weapon->setActive(false);  // the copy's weapon was put away
    }
  }
  // Each death is started in the world that owns the hero: the bot on client 0, player 1 on client
  // 1.
  heroOf(match.world(0), bot)->healthController->Death(enemyOf(match.world(0), bot));
  heroOf(match.world(1), 1)->healthController->Death(enemyOf(match.world(1), 1));
  match.sim().runFor(0.5);
  ASSERT_TRUE(match.sim().runUntil([&] { return backEverywhere(bot) && backEverywhere(1); }, 30.0));
  for (const PlayerId id : {bot, PlayerId{1}}) {
    for (int i = 0; i < kClients; ++i) {
      SCOPED_TRACE("player " + std::to_string(id) + " on client " + std::to_string(i));
      Character* hero = heroOf(match.world(i), id);
      const HeroController& control = *hero->characterController;
      if (id == bot) {
        EXPECT_EQ(control.currentWeapon, botWeapon);
      }
      EXPECT_TRUE(control.weapon->activeSelf()) << "the current weapon is held";
      EXPECT_FLOAT_EQ(movementOf(*hero)->speed, hero->characterStat->speed);
      EXPECT_FALSE(control.isHoldVali);
      for (const Ref<GameObject>& v : control.valiVisuals) EXPECT_FALSE(v->activeSelf());
    }
  }
}

TEST_F(HealthInRoom, AnUnknownKillerGivesAPlainDeathAndTheCountdownStillStartsEverywhere) {
  Character* hero = heroOf(match.world(0), 0);
  Animator& body = *movementOf(*hero)->TPSAnimator;
  // Set to 5 beforehand so that the 0 expected below proves Death wrote it and it was not simply
  // left there.
  body.setInteger("DeathType", 5);
  ui::Text& killed = *hero->gUIController.as<Hud>()->txtKilled;
  killed.setText("");
  hero->healthController->Death(kUnknownKiller);
  EXPECT_TRUE(hero->death);
  EXPECT_EQ(body.getInteger("DeathType"), 0);
  EXPECT_EQ(killed.text(), "") << "no \"Killed by\" line";
  EXPECT_GT(hero->healthController->timeRespawn(), 0);
  match.sim().runFor(0.5);
  const Character* copy = heroOf(match.world(1), 0);
  EXPECT_TRUE(copy->death);
  EXPECT_GT(copy->healthController->timeRespawn(), 0) << "RPC_StartWaitRespawn was sent";
  for (int i = 0; i < kClients; ++i) EXPECT_EQ(recordOn(i, 0).deaths, 1) << "client " << i;
}

TEST_F(HealthWithAPyro, AKillerWhoLeftKillsAsItWas) {
  const Character* pyro = heroOf(match.world(0), 1);
  ASSERT_EQ(pyro->damageType, 3);
  // Built while the killer is still in the room, to compare with the line written after he has
  // gone.
  const std::string line = "Killed by " + pyro->characterName + " (" + pyro->heroName + ")";
  match.sim().client(1).leaveRoom();
  // The roster entry outlives the player and is only marked gone, which is why the kill can still
  // be credited to it below.
  ASSERT_TRUE(match.sim().runUntil([&] { return MatchRoster::instance(match.world(0))->entry(1)->gone(); }, 5.0));
  Character* hero = heroOf(match.world(0), 0);
  hero->healthController->Death(1);
  EXPECT_TRUE(hero->death);
  EXPECT_EQ(movementOf(*hero)->TPSAnimator->getInteger("DeathType"), 3);
  EXPECT_EQ(hero->gUIController.as<Hud>()->txtKilled->text(), line);
  EXPECT_EQ(recordOn(0, 1).kill, 1);
  EXPECT_GT(hero->healthController->timeRespawn(), 0);
}

TEST_F(HealthInRoom, TheCountdownWritesBeforeShowingAndHidesKilledByAfterItsOwnFourSeconds) {
  Character* hero = heroOf(match.world(0), 0);
  Hud& gui = *hero->gUIController.as<Hud>();
  ArenaManager& a = arena(match.world(0));
  HealthController& health = *hero->healthController;
  // Kept apart from the arena's field, which is raised by 20 during the countdown.
  const int length = a.maxTimeRespawn;
  health.Death(enemyOf(match.world(0), 0));
  EXPECT_EQ(gui.txtTimeRespawn->text(), "Respawn in " + std::to_string(length) + "s");
  EXPECT_TRUE(gui.txtTimeRespawn->gameObject().activeSelf());
  ASSERT_TRUE(gui.txtKilled->gameObject().activeSelf());
  // The match clock lengthens the wait meanwhile; the text keeps to this countdown's start.
  a.startTimeRespawn += 20;
  a.maxTimeRespawn += 20;
  // After 3.5 s three whole seconds have been counted: a length of 10 would read "Respawn in 7s",
  // despite the 20 added to the arena. The killer's line is still inside its four seconds, and the
  // next 2 s take it to 5.5, past them.
  match.sim().runFor(3.5);
  EXPECT_TRUE(gui.txtKilled->gameObject().activeSelf());
  EXPECT_EQ(gui.txtTimeRespawn->text(), "Respawn in " + std::to_string(length - 3) + "s");
  match.sim().runFor(2.0);
  EXPECT_FALSE(gui.txtKilled->gameObject().activeSelf());
  ASSERT_TRUE(match.sim().runUntil([&] { return !hero->death; }, 30.0));
  // Again: the text left at "0s" is written before it shows.
  health.Death(enemyOf(match.world(0), 0));
  // Uses the arena's present value and not length, because a new countdown starts from the longer
  // wait.
  EXPECT_EQ(gui.txtTimeRespawn->text(), "Respawn in " + std::to_string(a.maxTimeRespawn) + "s");
}

TEST_F(HealthInRoom, AHeroWithoutAPanelWritesIntoNone) {
  Hud& gui = *Hud::instan(match.world(0));
  PlayerId bot = kNoPlayer;
  for (const RosterEntry& e : MatchRoster::instance(match.world(0))->characters()) {
    if (e.character()->isBot && e.character()->isMine() && bot == kNoPlayer) bot = e.playerID();
  }
  Character* hero = heroOf(match.world(0), bot);
  ASSERT_GE(hero->indexInGui, 0);
  ASSERT_FALSE(gui.txtTimeLeftPlayers.empty());
  // A negative index stands for a hero with no panel. The check above makes sure he had one, so
  // the change matters.
  hero->indexInGui = -1;
  std::vector<std::string> texts;
  std::vector<bool> marks;
  for (const Ref<ui::Text>& t : gui.txtTimeLeftPlayers) texts.push_back(t->text());
  for (const Ref<GameObject>& m : gui.hideAvatas) marks.push_back(m->activeSelf());
  hero->healthController->Death(enemyOf(match.world(0), bot));
  match.sim().runFor(2.5);
  ASSERT_TRUE(hero->death);
  ASSERT_GT(hero->healthController->timeRespawn(), 0) << "the countdown runs";
  // All texts and marks are compared, not just his old ones, so a write into another hero's panel
  // would show too.
  for (std::size_t i = 0; i < texts.size(); ++i) EXPECT_EQ(gui.txtTimeLeftPlayers[i]->text(), texts[i]) << i;
  for (std::size_t i = 0; i < marks.size(); ++i) EXPECT_EQ(gui.hideAvatas[i]->activeSelf(), marks[i]) << i;
}

TEST_F(HealthInRoom, TheCountdownSurvivesItsHudTextGoing) {
  Character* hero = heroOf(match.world(0), 0);
  hero->healthController->Death(enemyOf(match.world(0), 0));
  // Both texts go while the countdown is running and would still write to one and hide the other;
  // the respawn must come all the same.
  match.world(0).destroy(hero->gUIController.as<Hud>()->txtTimeRespawn->gameObject());
  match.world(0).destroy(hero->gUIController.as<Hud>()->txtKilled->gameObject());
  ASSERT_TRUE(match.sim().runUntil([&] { return !hero->death; }, 30.0));
}

// An impostor list names another impostor before the local one, or after it: either way
// the local impostor's client shows both in blue, and no other client shows them so.
class ImpostorPainting : public HealthInRoom, public ::testing::WithParamInterface<bool> {};

TEST_P(ImpostorPainting, TheLocalImpostorSeesEveryImpostorInBlue) {
  PlayerId other = kNoPlayer;
  for (const RosterEntry& e : MatchRoster::instance(match.world(0))->characters()) {
    // Ids above 1 leave out both clients' own players, so neither client sees this impostor as its
    // local hero.
    if (e.team() == kTeamRed && e.playerID() > 1 && other == kNoPlayer) other = e.playerID();
  }
  ASSERT_NE(other, kNoPlayer);
  const std::vector<std::string> red = heroOf(match.world(0), other)->skinned->materials();
  // With 4 as the other impostor the list is "0-4-" or "4-0-", so painting must not depend on
  // having met the local id first.
  const std::string list = GetParam() ? "0-" + std::to_string(other) + "-" : std::to_string(other) + "-0-";
  for (int i = 0; i < kClients; ++i) MakeImposters(match.world(i), list);
  const Character* onImpostors = heroOf(match.world(0), other);
  EXPECT_EQ(onImpostors->skinned->materials(), onImpostors->blueTeamMats) << list;
  // Client 1's own player is not on the list, so the other impostor keeps the materials he had
  // before.
  EXPECT_EQ(heroOf(match.world(1), other)->skinned->materials(), red) << list;
  for (int i = 0; i < kClients; ++i) {
    // The task team is set on both clients whoever is local; only the colour depends on who is
    // looking.
    EXPECT_EQ(heroOf(match.world(i), other)->taskTeam, 1);
    EXPECT_EQ(heroOf(match.world(i), 0)->taskTeam, 1);
    EXPECT_EQ(heroOf(match.world(i), 1)->taskTeam, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(ByOrder, ImpostorPainting, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "LocalFirst" : "LocalLast"; });

TEST(ImpostorList, PiecesThatAreNoIdAreSkipped) {
  EXPECT_EQ(impostorIds("3-20-"), (std::vector<PlayerId>{3, 20}));
  // Splits into 3, an empty piece, x and 7; the two bad pieces are dropped and reading goes on, so
  // 7 is still found.
  EXPECT_EQ(impostorIds("3--x-7"), (std::vector<PlayerId>{3, 7}));
  EXPECT_TRUE(impostorIds("").empty());
}

}  // namespace
}  // namespace skirmish
