#include "heroes/hero_components.h"

#include "heroes/align_bones.h"
#include "heroes/animator_helper.h"
#include "heroes/cage_controller.h"
#include "heroes/character.h"
#include "heroes/character_controller_m.h"
#include "heroes/character_drop_controller.h"
#include "heroes/character_movement.h"
#include "heroes/character_stat.h"
#include "heroes/check_cage.h"
#include "heroes/check_death.h"
#include "heroes/classes/class_components.h"
#include "heroes/damage.h"
#include "heroes/fire_button_controller.h"
#include "heroes/health_controller.h"
#include "heroes/hero_rpc_functions.h"
#include "heroes/item_pick_up.h"
#include "heroes/medkit_controller.h"
#include "heroes/mesh_materials.h"
#include "heroes/movement.h"
#include "heroes/projectiles/bullet.h"
#include "heroes/projectiles/bullet_controller.h"
#include "heroes/projectiles/demoman_nade_controller.h"
#include "heroes/ragdoll.h"
#include "heroes/take_damage.h"
#include "heroes/tps_look_at.h"
#include "heroes/turret_rpc_functions.h"

namespace skirmish {

void registerHeroComponents(ComponentRegistry& registry) {
  registry.add<CageController>("CageController");
  registry.add<Character>("Character");
  registry.add<CharacterDropController>("CharacterDropController");
  registry.add<CharacterControllerM>("CharacterControllerM");
  registry.add<CharacterStat>("CharacterStat");
  registry.add<CheckCage>("CheckCage");
  registry.add<CheckDeath>("CheckDeath");
  registry.add<Damage>("Damage");
  registry.add<HealthController>("HealthController");
  registry.add<HeroRPC_Functions>("HeroRPC_Functions");
  registry.add<ItemPickUp>("ItemPickUp");
  registry.add<MedkitController>("MedkitController");
  registry.add<MeshMaterials>("MeshMaterials");
  registry.add<Ragdoll>("Ragdoll");
  registry.add<TakeDamage>("TakeDamage");
  registry.add<AlignBones>("AlignBones");
  registry.add<AnimatorHelper>("AnimatorHelper");
  registry.add<Bullet>("Bullet");
  registry.add<BulletController>("BulletController");
  registry.add<CharacterMovement>("CharacterMovement");
  registry.add<DemomanNadeController>("DemomanNadeController");
  registry.add<FireButtonController>("FireButtonController");
  registry.add<Movement>("Movement");
  registry.add<TPSLookAt>("TPSLookAt");
  registry.add<TurretRPC_Functions>("TurretRPC_Functions");
  registerFighterClasses(registry);
  registerEngineerClasses(registry);
  registerSupportClasses(registry);
}

}  // namespace skirmish
