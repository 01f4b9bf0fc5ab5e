/*
 * Swaps the helmet and the misc item a hero wears. Each call checks the name, lets the owner send
 * it on, destroys the previous object and attaches a new one through wearItem. The remembered id
 * and the object are separate: helmet_ and misc_ keep the requested id even if no template was
 * found.
 */
#include "heroes/character_controller_m.h"

#include "heroes/character.h"
#include "heroes/character_stat.h"
#include "heroes/hero_rpc_functions.h"

namespace skirmish {

void CharacterControllerM::awake() { character_ = gameObject().getComponent<Character>(); }

// Without an attachment point the item hangs on this component's own transform. Its local pose is
// reset after parenting so it sits exactly on the point.
GameObject* CharacterControllerM::wearItem(const std::string& folder, const std::string& id, GameObject* at) {
  auto made = world().instantiate(folder + id, Vec3(0.0f), Quat(1.0f, 0.0f, 0.0f, 0.0f),
                                  at != nullptr ? &at->transform() : &transform());
  if (!made) {
    world().log().info("no item template {}{}: nothing worn", folder, id);
    return nullptr;
  }
  GameObject* item = made.value();
  item->transform().setLocalPosition(Vec3(0.0f));
  item->transform().setLocalRotation(Quat(1.0f, 0.0f, 0.0f, 0.0f));
  return item;
}

void CharacterControllerM::WearHelmet(const std::string& helmet) {
  if (helmet.empty() || !checkResourceName(helmet)) {
    // The refused name is cleaned before logging, so control characters in it cannot reach the
    // log.
    world().log().warn("helmet '{}' refused", plainName(helmet));
    return;
  }
  Character* hero = character_.get();
  // Only the owner sends; if copies did too, each received message would set off another.
  if (hero != nullptr && hero->isMine()) {
    if (HeroRPC_Functions* rpc = hero->heroRPC_Functions.get()) rpc->SendWereHelmet(helmet);
  }
  if (GameObject* old = helmetObject_.get()) world().destroy(*old);
  helmet_ = helmet;
  const CharacterStat* stat = hero != nullptr ? hero->characterStat.get() : nullptr;
  helmetObject_ = wearItem("Items/Helmets/", helmet, stat != nullptr ? stat->helmetPos.get() : nullptr);
  // The default helmet is hidden only when a new one was really made, so a missing template does
  // not leave the head bare.
  if (stat != nullptr && helmetObject_) {
    if (GameObject* d = stat->defaultHelmet.get()) d->setActive(false);
  }
}

void CharacterControllerM::WearMisc(const std::string& misc) {
  if (misc.empty() || !checkResourceName(misc)) {
    world().log().warn("item '{}' refused", plainName(misc));
    return;
  }
  Character* hero = character_.get();
  if (hero != nullptr && hero->isMine()) {
    if (HeroRPC_Functions* rpc = hero->heroRPC_Functions.get()) rpc->SendWereMisc(misc);
  }
  if (GameObject* old = miscObject_.get()) world().destroy(*old);
  misc_ = misc;
  const CharacterStat* stat = hero != nullptr ? hero->characterStat.get() : nullptr;
  miscObject_ = wearItem("Items/Miscs/", misc, stat != nullptr ? stat->bone.get() : nullptr);
}

}  // namespace skirmish
