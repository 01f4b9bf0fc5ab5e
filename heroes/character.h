#pragma once
// The record of one hero in a match: its identity (hero id, player id, team, names) and
// the hub through which the other hero components are reached. One owning client decides
// what happens to it; every other client holds a copy that replays what it is told.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/types.h"
#include "platform/engine.h"

namespace skirmish {

class AudioSource;
class CapsuleCollider;
class CapsuleMover;
class HeroController;
class CharacterMovement;
class CharacterStat;
class HudHooks;
class HealthController;
class HeroMessages;
class MeshMaterials;
class NetworkView;
class DamageReceiver;

class Character : public Component {
 public:
  void configure(ConfigReader& config) override;
  void awake() override;

  // This client owns the hero (outside a room every hero is local).
  bool isMine() const;
  // The owning actor, or kNoActor when the hero has no network view.
  int ownerActor() const;

  // Gives the hero its identity; the owner also announces it to every client, those
  // that join later included. Stops when the roster refuses the player id.
  void SetInfor(int team, const std::string& name, int id);
  // Binds a bot's hero to its bot controller (slot `index` of `team`, view `aiViewID`).
  void SetParentAndSkin(int index, int team, int aiViewID);
  // Shows this hero in the blue sets on an impostor's client; its task team is 1.
  void MakeImposter();
  void PlayAudioOnShot(int index);
  // One clip or, with a chance of 1 in clips + 1, silence.
  void PlayAudioRandom();
  // The blue sets for the meshes this hero has (robots keep body and backpack).
  void PaintBlue();

  // --- the hub
  Ref<HeroController> characterController;
  // The hero's movement: its own, or a bot controller's once a bot drives it.
  Ref<CharacterMovement> characterMovement;
  Ref<CharacterStat> characterStat;
  Ref<HealthController> healthController;
  bool death = false;
  Ref<HeroMessages> heroRPC_Functions;
  Ref<NetworkView> view;
  Ref<HudHooks> gUIController;  // set only on the local player's hero

  // --- looks
  Ref<MeshMaterials> skinned;
  Ref<MeshMaterials> backpackMesh;
  std::vector<std::string> blueTeamMats;
  std::vector<std::string> backpackBlue;
  Ref<MeshMaterials> FPSMesh;
  Ref<MeshMaterials> FPSMesh2;
  std::vector<std::string> handBlue;
  std::vector<std::string> handBlue2;
  Ref<MeshMaterials> weapon0;
  Ref<MeshMaterials> weapon1;
  std::vector<std::string> weapon0Materials;
  std::vector<std::string> weapon1Materials;
  Ref<GameObject> TPS;  // the third-person model

  // --- identity
  std::uint16_t heroID = 0;  // index of the template in the arena's hero list (0..8)
  bool is(HeroId hero) const { return heroID == static_cast<int>(hero); }
  PlayerId playerID = kNoPlayer;
  Team team = kTeamRed;
  Team enemyTeam = kTeamBlue;
  std::string characterName;
  std::string heroName;  // the template's class name, matched against dance item tags
  int indexInGui = -1;   // scoreboard position: 0..4 team 0, 5..9 team 1; -1 for none
  std::uint16_t damageType = 0;
  float distanceActtack = 20.0f;
  bool isROBOT = false;
  // Driven by a bot controller (set when bound to one).
  bool isBot = false;
  int taskTeam = 0;  // the impostor side of the task detector

  Ref<CapsuleCollider> capsuleCollider;
  Ref<CapsuleMover> characterMover;  // the movement's own collider
  Ref<DamageReceiver> takeDamage;
  std::vector<std::string> heroAvatar;    // by team
  std::vector<std::string> ultimateIcon;  // by team
  std::vector<std::string> heroPic;       // by team
  std::string heroClass;
  bool hasUltimate = false;
  std::vector<std::string> audioClips;
  Ref<AudioSource> audioSource;
  bool FPSMode = false;
  Ref<GameObject> camFPSPos;

  Ref<GameObject> UIOnHead() const { return uiOnHead_; }

 private:
  bool admitted(int team, const std::string& name, int id);
  void showName(const std::string& name);
  void useHealthDisplay();

  Ref<GameObject> uiOnHead_;
};

// The player ids of an impostor list ("3-20-"): pieces that are no id are skipped.
std::vector<PlayerId> impostorIds(std::string_view list);
// Makes every hero the list names an impostor (`MakeImposter`). Whether the local player
// is one of them is settled first, so the list's order changes nothing.
void MakeImposters(World& world, std::string_view list);

// Text from a peer or a profile as it may appear on screen: no control characters, at
// most 32 bytes, cut at a character boundary.
std::string plainName(std::string_view name);

}  // namespace skirmish
