/*
 * Holds a showcase hero's stats and attachment objects and answers the animation events of its
 * dances. After configure has filled the fields, invokeMethod routes event names to the shot,
 * throw and end handlers. Shots take the shot points in turn through one index, which _EndShoot
 * sets back, and a dance's end is handed to HomeManager.
 */
#include "frontend/hero_shop_controller.h"

#include "frontend/home_manager.h"
#include "platform/audio.h"

namespace skirmish {

void HeroShopController::configure(ConfigReader& config) {
  Component::configure(config);
  config.get("speed", speed);
  config.get("damage", damage);
  // Read as an int so the range check sees the real value; the 16-bit cast alone would turn 70000
  // into 4464.
  int health = maxHealth;
  config.get("maxHealth", health);
  if (health < 0 || health > 0xFFFF) config.fail("maxHealth", "must be 0..65535");
  maxHealth = static_cast<std::uint16_t>(health);
  config.object("weapon", weapon);
  config.object("helmetPos", helmetPos);
  config.object("defaultHelmet", defaultHelmet);
  config.object("bone", bone);
  config.object("forNeedTurnOff", forNeedTurnOff);
  config.objects("shotPoint", shotPoints_);
  config.get("projectile", projectile_);
  config.object("throwObject", throwObject_);
  config.get("shootSound", shootSound_);
}

bool HeroShopController::invokeMethod(std::string_view method) {
  if (method == "_Shoot") return _Shoot(), true;
  if (method == "_Throw") return _Throw(), true;
  if (method == "_EndThrow") return _EndThrow(), true;
  if (method == "_EndShoot") return _EndShoot(), true;
  if (method == "_DanceEnd" || method == "EndDance") return _DanceEnd(), true;
  return false;
}

void HeroShopController::_Shoot() {
  if (!shotPoints_.empty() && !projectile_.empty()) {
    // Wraps the index, so two shot points are used in the order 0, 1, 0. The index also moves on
    // when a point's object is gone, and the next shot takes the next point.
    if (shotIndex_ >= shotPoints_.size()) shotIndex_ = 0;
    if (GameObject* point = shotPoints_[shotIndex_].get()) {
      const Transform& t = point->transform();
      if (auto shot = world().instantiate(projectile_, t.position(), t.rotation()); !shot) {
        world().log().warn("showcase shot: {}", shot.error());
      }
    }
    ++shotIndex_;
  }
  playShootSound();
}

void HeroShopController::_Throw() {
  if (GameObject* o = throwObject_.get()) o->setActive(true);
  playShootSound();
}

void HeroShopController::_EndThrow() {
  if (GameObject* o = throwObject_.get()) o->setActive(false);
}

void HeroShopController::_DanceEnd() {
  HomeManager* home = HomeManager::instan(world());
  if (home == nullptr) return;
  home->ResetHeroPosShow();
  home->checkEndDance();
}

void HeroShopController::playShootSound() {
  if (shootSound_.empty()) return;
  if (AudioSource* audio = gameObject().getComponent<AudioSource>()) audio->playOneShot(shootSound_);
}

}  // namespace skirmish
