/*
 * Fires one robot gun by spawning the bullet at the chosen muzzle, then crediting it to this hero
 * with the hero's damage.
 */
#include "modes/robots/robot_controller.h"

#include "heroes/character.h"
#include "heroes/damage.h"

namespace skirmish {

void RobotController::_Shoot(int gunPoint) {
  Character* hero = character.get();
  if (hero == nullptr || gunPoint < 0 || static_cast<std::size_t>(gunPoint) >= shootPoints.size()) return;
  const GameObject* muzzle = shootPoints[static_cast<std::size_t>(gunPoint)].get();
  if (muzzle == nullptr || bulletPrefap.empty()) return;
  GameObject* shot = world().instantiate(bulletPrefap, muzzle->transform().position(), muzzle->transform().rotation());
  // A shot without a Damage record still spawns and sounds, but gets no attacker or damage here.
  if (Damage* record = shot != nullptr ? shot->getComponentInChildren<Damage>(true) : nullptr) {
    record->SetAttacker(*hero);
    record->damage = statDamage();
  }
  playShotSound(currentWeapon);
}

}  // namespace skirmish
