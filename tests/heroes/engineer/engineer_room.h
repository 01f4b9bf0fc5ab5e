#pragma once
// A room in which client 0 plays the Engineer (player id 0, red team) and every other
// client a hero of its own (player id = client index), on a floor far above the arena
// that every world builds alike. The heroes are driven through their own controls.

#include <vector>

#include "heroes/character_movement.h"
#include "heroes/character_stat.h"
#include "heroes/classes/engineer_controller.h"
#include "heroes/classes/sentry.h"
#include "heroes/classes/sentry_health.h"
#include "heroes/damage.h"
#include "heroes/projectiles/projectile.h"
#include "heroes/sentry_messages.h"
#include "platform/realtime/network_view.h"
#include "platform/realtime/realtime_client.h"
#include "tests/heroes/hero_room.h"

namespace skirmish::test {

constexpr float kFloor = 300.0f;  // far above the arena and its bots
constexpr PlayerId kEngineerId = 0;
constexpr PlayerId kEnemyId = 1;  // client 1's hero, on the other team in most rooms

class EngineerRoom : public ::testing::Test, public HeroRoom {
 protected:
  // Client 0 is the Engineer; `others` are clients 1, 2, ...
  explicit EngineerRoom(std::vector<RoomPlayer> others)
      : HeroRoom(static_cast<int>(others.size()) + 1, {.height = kFloor, .side = 30.0f}),
        players_(withEngineer(std::move(others))) {}

  void SetUp() override {
    ASSERT_TRUE(open(players_));
    engineer = hero(0, kEngineerId);
    ASSERT_NE(engineer, nullptr);
    ASSERT_EQ(engineer->heroID, static_cast<int>(HeroId::Engineer));
    control = dynamic_cast<EngineerController*>(engineer->characterController.get());
    ASSERT_NE(control, nullptr) << "the Engineer's template carries his class";
    ASSERT_TRUE(engineer->isMine());
    for (int i = 1; i < clients(); ++i) {
      Character* other = hero(i, i);
      ASSERT_TRUE(other != nullptr && other->isMine());
      ASSERT_EQ(other->team, players_[static_cast<std::size_t>(i)].team);
    }
    stand(kEngineerId, Vec3(0.0f, kFloor, 0.0f));
    match.sim().runFor(0.5);
  }

  World& world(int i) { return match.world(i); }

  // The Engineer's ultimate button; the new sentry on world `client`, or null.
  GameObject* placeSentry() {
    control->Ultimate();
    match.sim().runFor(0.5);
    Sentry* turret = control->turret.get();
    return turret != nullptr ? &turret->transform().root().gameObject() : nullptr;
  }
  // The copy of the sentry `sentry` (from world 0) on world `client`.
  SentryHealth* sentryOn(int client, const GameObject& sentry) {
    const int viewId = sentry.getComponent<NetworkView>()->viewId();
    NetworkView* v = match.world(client).system<RealtimeClient>()->findView(viewId);
    return v != nullptr ? v->gameObject().getComponent<SentryHealth>() : nullptr;
  }

  // Tips the Engineer's view to `pitch` degrees (positive looks down), as a drag would.
  void aim(float pitch) {
    auto* movement = engineer->gameObject().getComponent<CharacterMovement>();
    movement->Look(Vec2(0.0f, (movement->pitch() - pitch) / movement->rotationSpeed));
    match.sim().runFor(0.2);
  }

  // One press of the fire button, held briefly, then long enough for the next shot.
  void pressFire(double hold = 0.15, double after = 0.55) {
    control->UITouchFireDown();
    match.sim().runFor(hold);
    control->UITouchFireUp();
    match.sim().runFor(after);
  }

  // A shot by `attacker` made inside the sentry's hit box, as a hit on world `client`.
  void shotInto(int client, const SentryHealth& sentry, Character& attacker, float damage) {
    const Vec3 at = sentry.transform().position() + Vec3(0.0f, 0.4f, 0.0f);
    auto made = match.world(client).instantiate("Projectiles/EngineerShot", at, kIdentityRotation);
    ASSERT_TRUE(made.ok());
    made.value()->getComponent<Projectile>()->speed = 0.0f;
    Damage& record = *made.value()->getComponent<Damage>();
    record.SetAttacker(attacker);
    record.damage = damage;
    match.sim().runFor(0.2);
  }

  // Builds the Engineer's newest sentry with his wrench, standing before it; the hits made.
  int buildWithWrench(int maxHits = 40) {
    const SentryHealth* health = control->turret->turretHealthController.get();
    const Vec3 sentry = health->transform().position();
    stand(kEngineerId, Vec3(sentry.x, kFloor, sentry.z - 1.2f));
    control->SwitchWeapon(0);
    int hits = 0;
    while (!control->turret->realdy && hits < maxHits) {
      pressFire();
      ++hits;
    }
    return hits;
  }

  PlayerRecord record(int client, PlayerId id) { return *MatchRoster::instance(match.world(client))->record(id); }

 private:
  static std::vector<RoomPlayer> withEngineer(std::vector<RoomPlayer> others) {
    others.insert(others.begin(), RoomPlayer{kTeamRed, HeroId::Engineer});
    return others;
  }
  std::vector<RoomPlayer> players_;

 protected:
  Character* engineer = nullptr;
  EngineerController* control = nullptr;
};

}  // namespace skirmish::test
