/*
 * Connects the type names used by scenes and templates with the C++ classes that implement them.
 * One call fills the registry it is given, first with the shared hero components and then through
 * three further functions for the hero classes. It has to run before a scene or template that uses
 * these names is loaded.
 */
#include "heroes/hero_components.h"

#include "heroes/ai_run_around.h"
#include "heroes/aim_solver.h"
#include "heroes/animation_event_relay.h"
#include "heroes/bone_follower.h"
#include "heroes/cage_controller.h"
#include "heroes/cage_placer.h"
#include "heroes/character.h"
#include "heroes/character_movement.h"
#include "heroes/character_stat.h"
#include "heroes/classes/class_components.h"
#include "heroes/damage.h"
#include "heroes/damage_receiver.h"
#include "heroes/ejected_body.h"
#include "heroes/fire_button_controller.h"
#include "heroes/health_controller.h"
#include "heroes/hero_controller.h"
#include "heroes/hero_messages.h"
#include "heroes/item_pick_up.h"
#include "heroes/kill_zone.h"
#include "heroes/medkit_controller.h"
#include "heroes/projectiles/grenade.h"
#include "heroes/projectiles/projectile.h"
#include "heroes/ragdoll.h"
#include "heroes/sentry_messages.h"
#include "heroes/twin_stick/bullet.h"
#include "heroes/twin_stick/movement.h"

namespace skirmish {

// The string is the contract with the data and need not match the class name. Renaming a class is
// harmless, but changing a string means that data using the old one no longer finds its component.
void registerHeroComponents(ComponentRegistry& registry) {
  registry.add<AIRunAround>("AIRunAround");
  registry.add<CageController>("CageController");
  registry.add<Character>("Character");
  // One of several pairs whose names differ, so search by the string when starting from scene
  // data.
  registry.add<EjectedBody>("CharacterDropController");
  registry.add<HeroController>("CharacterControllerM");
  registry.add<CharacterStat>("CharacterStat");
  registry.add<CagePlacer>("CheckCage");
  registry.add<KillZone>("CheckDeath");
  registry.add<Damage>("Damage");
  registry.add<HealthController>("HealthController");
  registry.add<HeroMessages>("HeroRPC_Functions");
  registry.add<ItemPickUp>("ItemPickUp");
  registry.add<MedkitController>("MedkitController");
  registry.add<Ragdoll>("Ragdoll");
  registry.add<DamageReceiver>("TakeDamage");
  registry.add<BoneFollower>("AlignBones");
  registry.add<AnimationEventRelay>("AnimatorHelper");
  registry.add<Bullet>("Bullet");
  // Easily confused with the line above: "Bullet" and "BulletController" create two unrelated
  // entries, Bullet and Projectile.
  registry.add<Projectile>("BulletController");
  registry.add<CharacterMovement>("CharacterMovement");
  registry.add<Grenade>("DemomanNadeController");
  registry.add<FireButtonController>("FireButtonController");
  registry.add<Movement>("Movement");
  registry.add<AimSolver>("TPSLookAt");
  registry.add<SentryMessages>("TurretRPC_Functions");
  registerFighterClasses(registry);
  registerEngineerClasses(registry);
  registerSupportClasses(registry);
}

}  // namespace skirmish
