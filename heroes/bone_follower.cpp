/*
 * Moves a worn item with the hero's skeleton by copying world poses from bone to bone. Setup walks
 * both hierarchies once and keeps the name matches in equalBones, so no names are compared per
 * frame. Afterwards lateUpdate replays the pairs through Follow, unless a living wearer has an
 * enabled aim solver; then the copy is left to whoever calls Follow.
 */
#include "heroes/bone_follower.h"

#include "heroes/aim_solver.h"
#include "heroes/character.h"
#include "platform/render/mesh_materials.h"

namespace skirmish {

namespace {
// Lists a parent before its children. Poses are written in this order, and moving a parent carries
// its children along, so a child's own pose has to come later.
void collect(Transform& root, std::vector<Transform*>& out) {
  out.push_back(&root);
  for (Transform* child : root.children()) collect(*child, out);
}
}  // namespace

void BoneFollower::configure(ConfigReader& config) {
  Component::configure(config);
  config.object("m_bone", m_bone);
  config.get("blues", blues);
  config.component("mesh", mesh);
  config.get("needTurnOff", needTurnOff);
}

void BoneFollower::Setup(GameObject& copyFromRootBone, Team team, Character* wearer) {
  if (team == kTeamBlue && mesh) mesh->setMaterials(blues);
  std::vector<Transform*> heroBones;
  std::vector<Transform*> ownBones;
  collect(copyFromRootBone.transform(), heroBones);
  if (GameObject* root = m_bone.get()) collect(root->transform(), ownBones);
  equalBones.clear();
  for (Transform* own : ownBones) {
    for (Transform* hero : heroBones) {
      // With duplicate names the first hero bone in walk order wins; an item bone without a match
      // gets no pair.
      if (hero->gameObject().name() != own->gameObject().name()) continue;
      equalBones.emplace_back(Ref<GameObject>(&own->gameObject()), Ref<GameObject>(&hero->gameObject()));
      own->setPositionAndRotation(hero->position(), hero->rotation());
      break;
    }
  }
  gameObject().setActive(true);
  if (wearer != nullptr) character = Ref<Character>(wearer);
}

bool BoneFollower::solverDrivesMe() const {
  const Character* wearer = character.get();
  if (wearer == nullptr || wearer->death) return false;
  const GameObject* tps = wearer->TPS.get();
  const AimSolver* solver = tps != nullptr ? tps->getComponent<AimSolver>() : nullptr;
  return solver != nullptr && solver->isActiveAndEnabled();
}

void BoneFollower::lateUpdate() {
  if (!solverDrivesMe()) Follow();
}

void BoneFollower::Follow() {
  for (auto& [own, hero] : equalBones) {
    GameObject* o = own.get();
    const GameObject* h = hero.get();
    if (o != nullptr && h != nullptr)
      o->transform().setPositionAndRotation(h->transform().position(), h->transform().rotation());
  }
}

}  // namespace skirmish
