#pragma once
// The capture-the-flag arena in a room of clients, humans only, with a floor of the tests'
// own where briefcases can be laid and heroes placed alike on every client.

#include <string>
#include <vector>

#include "heroes/character_movement.h"
#include "heroes/character_stat.h"
#include "heroes/hero_controller.h"
#include "modes/ctf/arena_ctf_controller.h"
#include "modes/ctf/briefcase.h"
#include "platform/physics.h"
#include "tests/heroes/hero_room.h"

namespace skirmish::test {

inline constexpr float kCtfFloor = 300.0f;  // a slab of the tests' own, far above the arena

// The capture-the-flag arena with one human per client and no bots; client i plays
// player id i on `teams[i]`. Client 0 is the master.
class CtfMatch {
 public:
  explicit CtfMatch(int clients, int matchTime = 300)
      : match{{.clients = clients, .mode = 1, .matchTime = matchTime}} {}

  bool open(const std::vector<Team>& teams, bool battle = true) {
    if (!match.meet()) return false;
    for (int i = 0; i < clients(); ++i) {
      RunState& gm = *RunState::instan(match.world(i));
      gm.autoMatching = false;
      gm.user.team = teams[static_cast<std::size_t>(i)];
      gm.user.character_use = static_cast<int>(HeroId::Soldier);
    }
    match.start();
    if (!match.sim().runUntil([&] { return rosterComplete(match, clients(), static_cast<std::size_t>(clients())); },
                              60.0)) {
      return false;
    }
    for (int i = 0; i < clients(); ++i) {
      addBox(match.world(i), "TestFloor", Vec3(0.0f, kCtfFloor - 0.5f, 0.0f), Vec3(60.0f, 1.0f, 60.0f));
    }
    if (battle) startBattle();
    return true;
  }
  void startBattle() {
    for (int i = 0; i < clients(); ++i) arena(match.world(i)).StartBattle();
    match.sim().runFor(0.1);
  }

  int clients() { return match.sim().size(); }
  ArenaCTFController& ctf(int w) { return *ArenaCTFController::instan(match.world(w)); }
  Briefcase& vali(int w, int team) { return *ctf(w).vali(team); }
  Character& hero(int w, PlayerId id) { return *heroOf(match.world(w), id); }
  HeroController& control(int w, PlayerId id) { return *hero(w, id).characterController; }
  // The hero's feet at `feet` on every client.
  void stand(PlayerId id, Vec3 feet) {
    for (int i = 0; i < clients(); ++i) place(hero(i, id), feet);
  }
  // The briefcase of `team` lying at `at` on every client, as after a drop there.
  void lay(int team, Vec3 at) {
    for (int i = 0; i < clients(); ++i) {
      Briefcase& v = vali(i, team);
      for (int id = 0; id < clients(); ++id) {
        if (control(i, id).valiHold.get() == &v) control(i, id).DropVali();
      }
      v.transform().setPosition(at);
      v.Drop();
    }
    syncPhysics();
  }
  // Player `id` grabs the briefcase of `team`, laid for him at `spot` on the test floor.
  void grab(PlayerId id, int team, Vec3 spot) {
    stand(id, spot + Vec3(20.0f, 0.0f, 20.0f));
    lay(team, spot + Vec3(0.0f, 0.28f, 0.0f));
    match.sim().runFor(0.1);
    stand(id, spot);
    match.sim().runFor(0.2);
  }
  void syncPhysics() {
    for (int i = 0; i < clients(); ++i) match.world(i).system<PhysicsWorld>()->syncTransforms();
  }
  // The centre of a team's capture zone at floor height.
  Vec3 captureZone(int team) {
    Vec3 at = match.world(0).find("CTF/Home" + std::to_string(team) + "/CaptureZone")->transform().position();
    at.y = 0.1f;
    return at;
  }
  float speed(int w, PlayerId id) { return hero(w, id).characterMovement->speed; }
  float fullSpeed(int w, PlayerId id) { return hero(w, id).characterStat->speed; }

  RoomMatch match;
};

}  // namespace skirmish::test
