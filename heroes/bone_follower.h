#pragma once
// The bone follower of a worn item: pairs each item bone with the hero bone of the same
// name and copies its pose after each frame's animation (or after the aim solver bent it).

#include <string>
#include <utility>
#include <vector>

#include "common/types.h"
#include "platform/engine.h"

namespace skirmish {

class Character;
class MeshMaterials;

class BoneFollower : public Component {
 public:
  void configure(ConfigReader& config) override;
  void lateUpdate() override;

  // Pairs the item's bones with those under `copyFromRootBone`; `wearer` may be null (the
  // home screen).
  void Setup(GameObject& copyFromRootBone, Team team, Character* wearer);
  void Follow();
  std::size_t pairedBones() const { return equalBones.size(); }

  Ref<GameObject> m_bone;
  std::vector<std::string> blues;
  Ref<MeshMaterials> mesh;
  bool needTurnOff = false;
  Ref<Character> character;

 private:
  bool solverDrivesMe() const;

  std::vector<std::pair<Ref<GameObject>, Ref<GameObject>>> equalBones;  // item bone, hero bone
};

}  // namespace skirmish
