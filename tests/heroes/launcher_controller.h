#pragma once
// A controller for tests that fires rockets or grenades, as a hero class would: the
// owner's shot leaves the first-person muzzle, each copy's the third-person muzzle, both
// towards the hero's aim point.

#include <string>

#include "heroes/character.h"
#include "heroes/character_movement.h"
#include "heroes/character_stat.h"
#include "heroes/damage.h"
#include "heroes/hero_controller.h"
#include "heroes/hero_messages.h"
#include "heroes/projectiles/grenade.h"
#include "heroes/projectiles/projectile.h"
#include "platform/realtime/network_view.h"

namespace skirmish::test {

class LauncherController : public HeroController {
 public:
  enum class Kind { Rocket, Grenade };

  // Takes over from the template's controller on this copy of the hero; a copy replays
  // the owner's shots (RPC_Shoot) through it.
  static LauncherController& install(Character& hero) {
    const HeroController& old = *hero.characterController;
    auto& launcher = hero.gameObject().addComponent<LauncherController>();
    launcher.shootPoints = old.shootPoints;
    launcher.shotPointFPS = old.shotPointFPS;
    launcher.damage = hero.characterStat->damage;
    hero.characterController = &launcher;
    if (!hero.isMine()) {
      hero.view->handle<>(launcher, "RPC_Shoot", [&launcher](const MessageInfo&) { launcher.Shoot(); });
    }
    return launcher;
  }

  void Fire() override {
    launch(*shotPointFPS);
    character->heroRPC_Functions->SendShoot();
  }
  void _Shoot() override {
    HeroController::_Shoot();
    launch(*shootPoints.front());
  }

  Kind kind = Kind::Rocket;

 private:
  void launch(GameObject& muzzle) {
    const CharacterMovement* movement = character->gameObject().getComponent<CharacterMovement>();
    const Vec3 from = muzzle.transform().position();
    Vec3 aim = glm::normalize(movement->targetLook->transform().position() - from);
    if (kind == Kind::Grenade) aim = glm::normalize(aim + Vec3(0.0f, 0.5f, 0.0f));  // a lob
    const Quat facing = lookRotation(aim);
    if (kind == Kind::Rocket) {
      auto made = world().instantiate("Projectiles/Rocket", from, facing);
      if (!made) return;
      Damage& record = *made.value()->getComponent<Projectile>()->damageManager;
      record.SetAttacker(*character);
      record.damage = damage;
      return;
    }
    auto made = world().instantiate("Projectiles/Grenade", from, facing);
    if (made) made.value()->getComponent<Grenade>()->SetupNade(*character, damage);
  }
};

}  // namespace skirmish::test
