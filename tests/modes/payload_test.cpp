#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "apps/skirmish/client_setup.h"
#include "heroes/health_controller.h"
#include "match/arena_messages.h"
#include "match/hud.h"
#include "modes/payload/arena_payload_manager.h"
#include "modes/payload/bomb_cart_controller.h"
#include "modes/payload/track_follower.h"
#include "platform/physics.h"
#include "tests/heroes/hero_room.h"

namespace skirmish::test {
namespace {

// The payload arena with two clients: client 0 (the master) plays for team 1, the
// attackers, client 1 for team 0; bots fill both teams.
class Payload : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(match.meet());
    RunState::instan(match.world(0))->user.team = kTeamBlue;
    RunState::instan(match.world(1))->user.team = kTeamRed;
    match.start();
    ASSERT_TRUE(match.sim().runUntil([&] { return rosterComplete(match, 2, 10); }, 60.0));
  }
  void startBattle() {
    ASSERT_TRUE(startBattleSoon(match));
    ASSERT_TRUE(match.sim().runUntil(
        [&] { return arena(match.world(0)).startedGame && arena(match.world(1)).startedGame; }, 15.0));
  }
  ArenaPayloadManager& payload(int w) { return *ArenaPayloadManager::instan(match.world(w)); }
  TrackFollower& track(int w) { return *payload(w).coasterfollowerAdv; }
  BombCartController& cartController(int w) { return *payload(w).bomb->getComponent<BombCartController>(); }
  Vec3 cartAt(int w) { return payload(w).bomb->transform().position(); }
  // The team's heroes on the master's world, in roster order.
  std::vector<Character*> team(Team t) {
    std::vector<Character*> out;
    for (const RosterEntry& e : MatchRoster::instance(match.world(0))->characters()) {
      if (e.team() == t && e.character() != nullptr) out.push_back(e.character());
    }
    return out;
  }
  // Every hero far from the cart, then `near` beside it, on the master's world.
  void gather(const std::vector<Character*>& near) {
    int i = 0;
    for (const RosterEntry& e : MatchRoster::instance(match.world(0))->characters()) {
      if (Character* c = e.character()) place(*c, Vec3(-20.0f + 2.0f * static_cast<float>(i++), 0.1f, 0.0f));
    }
    const Vec3 at = cartAt(0);
    for (std::size_t k = 0; k < near.size(); ++k) {
      place(*near[k], at + Vec3(-3.0f + 1.5f * static_cast<float>(k), -0.4f, 2.0f));
    }
  }

  RoomMatch match{{.clients = 2, .mode = 3, .matchTime = 40}};
};

TEST_F(Payload, TheScanPushesWithUpToThreeAttackersAndNoneNearAlive) {
  const std::vector<Character*> blue = team(kTeamBlue);
  const std::vector<Character*> red = team(kTeamRed);
  ASSERT_GE(blue.size(), 4u);
  ASSERT_GE(red.size(), 1u);

  // During the countdown the cart stays, whoever stands at it.
  const Vec3 before = cartAt(0);
  gather({blue[0], blue[1]});
  match.sim().runFor(2.0);
  EXPECT_LT(glm::distance(cartAt(0), before), 1e-4f);
  EXPECT_LT(glm::distance(cartAt(1), before), 1e-4f);

  struct Case {
    const char* what;
    std::vector<Character*> near;
    float speed;
  };
  const std::vector<Case> cases{{"one attacker", {blue[0]}, 0.02f},
                                {"three attackers", {blue[0], blue[1], blue[2]}, 0.06f},
                                {"four attackers", {blue[0], blue[1], blue[2], blue[3]}, 0.06f},
                                {"two attackers and a defender", {blue[0], blue[1], red[0]}, 0.0f},
                                {"nobody", {}, 0.0f}};
  for (const Case& c : cases) {
    gather(c.near);
    cartController(0).Scan();
    EXPECT_FLOAT_EQ(track(0).speedFactor, c.speed) << c.what;
  }

  // A hidden spy or a dead hero neither pushes nor blocks.
  gather({blue[0]});
  blue[0]->healthController->hided = true;
  cartController(0).Scan();
  EXPECT_FLOAT_EQ(track(0).speedFactor, 0.0f) << "an invisible attacker";
  blue[0]->healthController->hided = false;
  blue[0]->death = true;
  cartController(0).Scan();
  EXPECT_FLOAT_EQ(track(0).speedFactor, 0.0f) << "a dead attacker";
  blue[0]->death = false;
  gather({blue[0], red[0]});
  red[0]->death = true;
  cartController(0).Scan();
  EXPECT_FLOAT_EQ(track(0).speedFactor, 0.02f) << "a dead defender";
  red[0]->death = false;

  // One hero counts once however many of its colliders are in the radius; a part of it
  // without a Character of its own is skipped.
  gather({blue[0]});
  GameObject& root = blue[0]->gameObject();
  root.addComponent<SphereCollider>().setRadius(0.3f);
  GameObject& part = match.world(0).createObject("ExtraPart");
  part.setLayer(root.layer());
  part.transform().setParent(&root.transform(), false);
  part.addComponent<BoxCollider>().setSize(Vec3(0.2f));
  match.world(0).system<PhysicsWorld>()->syncTransforms();
  std::vector<Collider*> found;
  match.world(0).system<PhysicsWorld>()->overlapSphere(cartAt(0), cartController(0).viewRadius, found,
                                                       cartController(0).targetMask);
  EXPECT_GE(found.size(), 3u);
  cartController(0).Scan();
  EXPECT_FLOAT_EQ(track(0).speedFactor, 0.02f);
  EXPECT_EQ(cartController(0).blueTeam.size(), 1u);

  // Once the clock has ended the match, nobody pushes the cart any more.
  gather({blue[0]});
  arena(match.world(0)).endGame = true;
  cartController(0).Scan();
  EXPECT_FLOAT_EQ(track(0).speedFactor, 0.0f) << "after the time-out";
  arena(match.world(0)).endGame = false;

  // Only the master scans.
  track(1).speedFactor = 0.0f;
  cartController(1).Scan();
  EXPECT_FLOAT_EQ(track(1).speedFactor, 0.0f);
}

TEST_F(Payload, TheOtherClientsCartFollowsTheMastersAndNeverMovesByItself) {
  startBattle();
  EXPECT_TRUE(track(0).canMove);
  EXPECT_FALSE(track(1).canMove);
  const Vec3 start = cartAt(0);
  Character* attacker = heroOf(match.world(0), 0);
  ASSERT_EQ(attacker->team, kTeamBlue);
  cartController(0).speedBase = 0.04f;  // no bot's company needed to see it move
  for (int i = 0; i < 8; ++i) {
    place(*attacker, cartAt(0) + Vec3(1.5f, -0.4f, -1.0f));
    match.sim().runFor(0.5);
    EXPECT_LT(glm::distance(cartAt(0), cartAt(1)), 0.75f) << "at " << i * 0.5 << " s";
  }
  EXPECT_GT(glm::distance(cartAt(0), start), 2.0f) << "the master's cart moved";
  EXPECT_EQ(track(1).index(), 0) << "the other client's follower never stepped";
  EXPECT_NEAR(track(0).progress(), track(1).placeOf(cartAt(1)).progress, 0.02f);

  // The master leaves: the new master takes the cart over from the point nearest to it
  // (and, as every client at a master switch, then leaves the match itself).
  const Vec3 stood = cartAt(1);
  match.sim().client(0).leaveRoom();
  ASSERT_TRUE(match.sim().runUntil([&] { return track(1).canMove; }, 5.0));
  EXPECT_GT(track(1).index(), 0);
  EXPECT_LT(glm::distance(cartAt(1), stood), 1.5f) << "no jump back to the start";
}

TEST_F(Payload, ADeployEndsTheMatchEverywhereFiveSecondsLaterAndOnlyTheMastersCounts) {
  const Vec3 target = payload(0).targetBomb->transform().position();
  payload(0).bomb->transform().setPosition(target + Vec3(0.0f, 0.0f, 9.0f));
  match.sim().runFor(1.0);
  EXPECT_FALSE(payload(0).deployed) << "no deploy before the battle";
  startBattle();
  // A deploy from a client that is not the master changes nothing.
  ArenaMessages::instance(match.world(1))->SendDeployPayload();
  match.sim().runFor(0.5);
  EXPECT_FALSE(payload(0).deployed);
  EXPECT_FALSE(arena(match.world(0)).endGame);

  // The defending player's hero is gone: his cue and board go by his side.
  match.world(1).destroy(heroOf(match.world(1), 1)->gameObject());
  // The master's cart near the target: it deploys, and tells the other client.
  payload(0).bomb->transform().setPosition(target + Vec3(0.0f, 0.0f, 9.0f));
  track(0).SetNew();
  ASSERT_TRUE(match.sim().runUntil([&] { return payload(0).deployed && payload(1).deployed; }, 2.0));
  for (int w = 0; w < 2; ++w) {
    EXPECT_EQ(payload(w).teamWin, kTeamBlue) << "world " << w;
    EXPECT_TRUE(arena(match.world(w)).endGame) << "the clock stops at once";
    EXPECT_TRUE(payload(w).camDeploy->activeSelf());
    const GameObject* fps = arena(match.world(w)).camFPS.get();  // gone with world 1's hero
    EXPECT_TRUE(fps == nullptr || !fps->activeSelf());
    EXPECT_LT(arena(match.world(w)).endedAt(), 0.0) << "the results wait for the explosion";
  }
  const double deployedAt = payload(0).decision().at;
  payload(0).Deploy();
  ArenaMessages::instance(match.world(0))->SendDeployPayload();
  match.sim().runFor(6.0);
  EXPECT_EQ(payload(0).decision().at, deployedAt) << "a second deploy is nothing";
  for (int w = 0; w < 2; ++w) {
    const ModeHooks::Decision d = payload(w).decision();
    EXPECT_EQ(d.by, "deploy");
    EXPECT_NEAR(arena(match.world(w)).endedAt() - d.at, 5.0, 0.1) << "world " << w;
  }
  EXPECT_EQ(cueCount(match.world(0), "Victory"), 1) << "team 1 won";
  EXPECT_EQ(cueCount(match.world(1), "Lose"), 1);
  EXPECT_EQ(Hud::instan(match.world(0))->resultText(), "Victory");
  EXPECT_EQ(Hud::instan(match.world(1))->resultText(), "Defeated");
  EXPECT_TRUE(track(0).held() || track(0).progress() > 0.8f) << "rolled on towards the end, never back to the start";
}

TEST_F(Payload, WithoutADeployTheDefendersWinByTime) {
  cartController(0).speedBase = 0.0f;  // the bots may not push it home in this short match
  startBattle();
  ASSERT_TRUE(match.sim().runUntil(
      [&] { return arena(match.world(0)).endedAt() >= 0.0 && arena(match.world(1)).endedAt() >= 0.0; }, 60.0));
  EXPECT_EQ(payload(0).teamWin, kTeamRed);
  EXPECT_EQ(Hud::instan(match.world(1))->resultText(), "Victory") << "team 0";
  EXPECT_EQ(Hud::instan(match.world(0))->resultText(), "Defeated");
  EXPECT_EQ(cueCount(match.world(1), "Victory"), 1);
  EXPECT_EQ(cueCount(match.world(0), "Lose"), 1);
  EXPECT_TRUE(payload(1).decision().by.empty());

  // A deploy after the end changes nothing, here or on the other client.
  payload(0).Deploy();
  ArenaMessages::instance(match.world(0))->SendDeployPayload();
  match.sim().runFor(0.5);
  for (int w = 0; w < 2; ++w) {
    EXPECT_FALSE(payload(w).deployed) << "world " << w;
    EXPECT_EQ(payload(w).teamWin, kTeamRed);
  }
}

// A cart on a straight track from z 20 to z -20 and its target, as an arena lays them out.
Json cartLayout() {
  return Json::parse(R"({"name": "Arena", "children": [
    {"name": "CartTrack", "children": [{"name": "Piece0", "children": [
      {"name": "P0", "position": [0, 0.5, 20]}, {"name": "P1", "position": [0, 0.5, 7]},
      {"name": "P2", "position": [0, 0.5, -7]}, {"name": "P3", "position": [0, 0.5, -20]}]}]},
    {"name": "BombCart", "components": [
      {"type": "CoasterfollowerAdv", "fragments": ["CartTrack/Piece0"], "nbPoints": 10, "loop": false},
      {"type": "BombCartController", "coasterfollowerAdv": "BombCart"}]},
    {"name": "BombTarget", "position": [0, 0.5, -20]},
    {"name": "Match", "components": [{"type": "ArenaPayloadManager", "coasterfollowerAdv": "BombCart",
                                      "bomb": "BombCart", "targetBomb": "BombTarget"}]}]})");
}

TEST(PayloadLayout, ATrackTheCartCouldNotRideOrDeployOnFailsTheLoad) {
  struct Case {
    const char* what;
    std::function<void(Json&)> edit;
    bool loads;
  };
  const std::vector<Case> cases{
      {"as laid out", [](Json&) {}, true},
      {"a target out of reach",
       [](Json& j) {
         j["children"][2]["position"] = {30, 0.5, -20};
       },
       false},
      {"a piece of three points", [](Json& j) { j["children"][0]["children"][0]["children"].erase(3); }, false},
      {"a point above maxHeight", [](Json& j) { j["children"][0]["children"][0]["children"][1]["position"][1] = 80; },
       false},
      {"a start on the last point", [](Json& j) { j["children"][1]["components"][0]["startingPositon"] = 9; }, false},
      {"the match before the cart", [](Json& j) { std::swap(j["children"][1], j["children"][3]); }, false},
  };
  for (const Case& c : cases) {
    WorldOptions options;
    options.name = "layout";
    auto world = makeOfflineWorld(std::move(options));
    Json layout = cartLayout();
    c.edit(layout);
    const GameObject* built = world->instantiate(
        TemplateRef("Test/Payload", std::make_shared<const Json>(std::move(layout))), Vec3(0.0f), kIdentityRotation);
    EXPECT_EQ(built != nullptr, c.loads) << c.what;
  }
}

}  // namespace
}  // namespace skirmish::test
