#include "heroes/hero_components.h"

#include "heroes/character.h"
#include "heroes/character_controller_m.h"
#include "heroes/character_stat.h"
#include "heroes/check_death.h"
#include "heroes/damage.h"
#include "heroes/health_controller.h"
#include "heroes/hero_rpc_functions.h"
#include "heroes/mesh_materials.h"
#include "heroes/take_damage.h"

namespace skirmish {

void registerHeroComponents(ComponentRegistry& registry) {
  registry.add<Character>("Character");
  registry.add<CharacterControllerM>("CharacterControllerM");
  registry.add<CharacterStat>("CharacterStat");
  registry.add<CheckDeath>("CheckDeath");
  registry.add<Damage>("Damage");
  registry.add<HealthController>("HealthController");
  registry.add<HeroRPC_Functions>("HeroRPC_Functions");
  registry.add<MeshMaterials>("MeshMaterials");
  registry.add<TakeDamage>("TakeDamage");
}

}  // namespace skirmish
