/*
 * Gives a hero its identity and look, and links it to its sibling components. awake caches those
 * components, then SetInfor sets team, name and id, registers with the roster, and starts the
 * controller and health runs. For a bot, SetParentAndSkin hangs the hero under its controller. The
 * owner sends these calls through its HeroMessages while other clients apply them without sending.
 * Impostor lists reuse the blue material sets through MakeImposter, with taskTeam telling whether
 * the local player may see them.
 */
#include "heroes/character.h"

#include <algorithm>

#include "common/text.h"
#include "heroes/character_movement.h"
#include "heroes/character_stat.h"
#include "heroes/damage_receiver.h"
#include "heroes/head_bar.h"
#include "heroes/health_controller.h"
#include "heroes/hero_controller.h"
#include "heroes/hero_messages.h"
#include "heroes/match_hooks.h"
#include "platform/audio.h"
#include "platform/physics.h"
#include "platform/realtime.h"
#include "platform/render/mesh_materials.h"
#include "platform/ui.h"

namespace skirmish {

namespace {
constexpr std::size_t kMaxNameBytes = 32;

// An empty set means the hero has no blue variant for that mesh, so its materials stay as they
// are.
void wear(MeshMaterials* mesh, const std::vector<std::string>& set) {
  if (mesh != nullptr && !set.empty()) mesh->setMaterials(set);
}
}  // namespace

std::string plainName(std::string_view name) {
  std::string out;
  for (char ch : name) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c == 0x7f) continue;
    out.push_back(ch);
  }
  if (out.size() > kMaxNameBytes) {
    // Steps back over UTF-8 continuation bytes. If a two-byte character starts at byte 31, byte 32
    // is its continuation, so the cut moves to 31 and the whole character is dropped.
    std::size_t cut = kMaxNameBytes;
    while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80) --cut;
    out.resize(cut);
  }
  return out;
}

void Character::configure(ConfigReader& config) {
  Component::configure(config);
  // Read as an int so the range check sees the real value; narrowed first, -1 would turn into
  // 65535 and 65536 into a valid 0.
  int id = heroID;
  config.get("heroID", id);
  if (!isHeroId(id)) config.fail("heroID", "must be 0..8");
  heroID = static_cast<std::uint16_t>(id);
  config.get("heroName", heroName);
  config.get("isROBOT", isROBOT);
  int type = damageType;
  config.get("damageType", type);
  damageType = static_cast<std::uint16_t>(type < 0 ? 0 : type);
  config.get("distanceActtack", distanceActtack);
  config.component("skinned", skinned);
  config.component("backpackMesh", backpackMesh);
  config.get("blueTeamMats", blueTeamMats);
  config.get("backpackBlue", backpackBlue);
  config.component("FPSMesh", FPSMesh);
  config.component("FPSMesh2", FPSMesh2);
  config.get("handBlue", handBlue);
  config.get("handBlue2", handBlue2);
  config.component("weapon0", weapon0);
  config.component("weapon1", weapon1);
  config.get("weapon0Materials", weapon0Materials);
  config.get("weapon1Materials", weapon1Materials);
  config.object("TPS", TPS);
  config.component("takeDamage", takeDamage);
  config.get("heroAvatar", heroAvatar);
  config.get("ultimateIcon", ultimateIcon);
  config.get("heroPic", heroPic);
  config.get("heroClass", heroClass);
  config.get("hasUltimate", hasUltimate);
  config.get("audioClips", audioClips);
  config.object("camFPSPos", camFPSPos);
}

void Character::awake() {
  GameObject& me = gameObject();
  view = me.getComponent<NetworkView>();
  characterStat = me.getComponent<CharacterStat>();
  healthController = me.getComponent<HealthController>();
  heroRPC_Functions = me.getComponent<HeroMessages>();
  characterController = me.getComponent<HeroController>();
  characterMovement = me.getComponent<CharacterMovement>();
  capsuleCollider = me.getComponent<CapsuleCollider>();
  characterMover = me.getComponent<CapsuleMover>();
  audioSource = me.getComponent<AudioSource>();
  // This is only the starting display; useHealthDisplay may later swap it for the bar on the HUD.
  if (HealthController* h = healthController.get()) uiOnHead_ = h->HeadUI;
}

bool Character::isMine() const {
  const NetworkView* v = view.get();
  return v == nullptr || v->isMine();
}

int Character::ownerActor() const {
  const NetworkView* v = view.get();
  return v != nullptr ? v->ownerActor() : kNoActor;
}

// The order matters. The roster is asked before anything is painted or started, showName writes to
// the head display before useHealthDisplay can replace uiOnHead_, and the health controller
// receives whichever display is left after that choice.
void Character::SetInfor(int newTeam, const std::string& name, int id) {
  if (!isPlayableTeam(newTeam)) {
    world().log().warn("hero '{}' given team {}: refused", gameObject().name(), newTeam);
    return;
  }
  // Stripped and shortened before it is sent, stored or shown, so the owner announces the same
  // text it displays.
  const std::string shown = plainName(name);
  if (isMine()) {
    if (HeroMessages* rpc = heroRPC_Functions.get()) rpc->SendSetInfor(newTeam, shown, id);
  }
  if (!admitted(newTeam, shown, id)) return;
  if (newTeam == kTeamBlue) {
    PaintBlue();
    enemyTeam = kTeamRed;
  }
  if (!isROBOT && arenaPlays(world(), GameMode::Impostor)) showName(shown);
  useHealthDisplay();
  if (!isROBOT) {
    if (MatchHooks* match = MatchHooks::of(world())) match->SetAvatarInGUI(*this);
  }
  characterName = shown;
  if (HeroController* control = characterController.get()) control->StartRun();
  if (HealthController* h = healthController.get()) {
    if (GameObject* d = uiOnHead_.get()) h->SetUIOnHealth(*d);
    h->StartRun();
  }
}

bool Character::admitted(int newTeam, const std::string& name, int id) {
  playerID = id;
  team = newTeam;
  // Assumes the red side; SetInfor changes it to red for a blue hero once the roster has accepted
  // it.
  enemyTeam = kTeamBlue;
  characterName = name;
  RosterHooks* roster = RosterHooks::of(world());
  if (roster == nullptr) return true;
  // A rejected hero is on its way out: it takes no place and starts nothing.
  return roster->AddCharacter(*this) != RosterHooks::Admission::Rejected;
}

// The first-person hands are painted only if FPSMode is already set when this runs. Weapons are
// painted for robots as well.
void Character::PaintBlue() {
  if (!isROBOT) {
    wear(skinned.get(), blueTeamMats);
    wear(backpackMesh.get(), backpackBlue);
  }
  if (FPSMode) {
    wear(FPSMesh.get(), handBlue);
    wear(FPSMesh2.get(), handBlue2);
  }
  wear(weapon0.get(), weapon0Materials);
  wear(weapon1.get(), weapon1Materials);
}

void Character::showName(const std::string& name) {
  GameObject* head = uiOnHead_.get();
  if (head == nullptr) return;
  if (Transform* t = head->transform().find("Name")) {
    if (auto* text = t->gameObject().getComponent<ui::Text>()) text->setText(name);
    t->gameObject().setActive(true);
  }
  if (Transform* bar = head->transform().find("Bar")) bar->gameObject().setActive(false);
}

// A hero with a gUIController hides its head display and reports health on the HUD bar instead.
// Without one the head display stays and its bar is told the team. If the HUD offers no bar,
// uiOnHead_ keeps pointing at the hidden head display.
void Character::useHealthDisplay() {
  const HudHooks* gui = gUIController.get();
  if (gui == nullptr) {
    if (GameObject* head = uiOnHead_.get()) {
      if (HeadBar* bar = head->getComponent<HeadBar>()) bar->SetTeam(team);
    }
    return;
  }
  if (GameObject* head = uiOnHead_.get()) head->setActive(false);
  if (GameObject* hud = gui->healthBar()) uiOnHead_ = hud;
}

// Looks the controller up by its view id and gives up if it is absent, leaving the hero unbound
// with only its team changed. Once found, the owner announces the binding while a copy puts the
// bot in its match slot. Then both hand movement to the controller and attach the hero to it.
void Character::SetParentAndSkin(int index, int newTeam, int aiViewID) {
  team = newTeam;
  const RealtimeClient* net = world().system<RealtimeClient>();
  NetworkView* v = net != nullptr ? net->findView(aiViewID) : nullptr;
  BotHooks* controller = v != nullptr ? v->gameObject().getComponent<BotHooks>() : nullptr;
  if (controller == nullptr) {
    // Announced only once found, so no copy binds a hero its owner did not.
    if (isMine()) world().log().warn("hero '{}': no bot controller with view {}", gameObject().name(), aiViewID);
    return;
  }
  if (isMine()) {
    if (HeroMessages* rpc = heroRPC_Functions.get()) rpc->SendSetParent(index, newTeam, aiViewID);
  } else if (MatchHooks* match = MatchHooks::of(world())) {
    match->putBotInSlot(newTeam, index, *controller);
  }
  isBot = true;
  // The hero's own mover goes off because the controller now moves it; the capsule collider is
  // enabled below so the hero still has a collider.
  if (CapsuleMover* mover = characterMover.get()) mover->setEnabled(false);
  controller->SetUpAi(newTeam, *this);
  if (!capsuleCollider) capsuleCollider = gameObject().getComponent<CapsuleCollider>();
  if (CapsuleCollider* c = capsuleCollider.get()) c->setEnabled(true);
  // The controller carries the position; the hero's view still carries its observed values.
  if (NetworkView* v = view.get()) v->setObserveTransform(false);
  // The hero keeps its local values when parented, and they are then zeroed so it sits exactly on
  // the controller.
  transform().setParent(&controller->transform(), false);
  transform().setLocalPosition(Vec3(0.0f));
  transform().setLocalRotation(Quat(1.0f, 0.0f, 0.0f, 0.0f));
}

void Character::MakeImposter() {
  const MatchHooks* match = MatchHooks::of(world());
  const Character* local = match != nullptr ? match->localHero() : nullptr;
  // Only an impostor's client shows the others in blue. The local hero's taskTeam is read before
  // this hero's own is set, so called alone on a local hero with taskTeam 0 this paints nothing.
  if (local != nullptr && local->taskTeam == 1) PaintBlue();
  taskTeam = 1;
}

std::vector<PlayerId> impostorIds(std::string_view list) { return parseIntList(list, '-'); }

void MakeImposters(World& world, std::string_view list) {
  const std::vector<PlayerId> ids = impostorIds(list);
  const MatchHooks* match = MatchHooks::of(world);
  Character* local = match != nullptr ? match->localHero() : nullptr;
  // Settled before anyone is dressed, so the impostors named ahead of the local one are
  // painted on its client too.
  if (local != nullptr && std::find(ids.begin(), ids.end(), local->playerID) != ids.end()) local->taskTeam = 1;
  const RosterHooks* roster = RosterHooks::of(world);
  if (roster == nullptr) return;
  for (PlayerId id : ids) {
    if (Character* c = roster->getCharacter(id)) c->MakeImposter();
  }
}

void Character::PlayAudioOnShot(int index) {
  AudioSource* source = audioSource.get();
  // An index outside the clip list plays nothing, which PlayAudioRandom relies on for its silent
  // draw.
  if (source == nullptr || index < 0 || static_cast<std::size_t>(index) >= audioClips.size()) return;
  source->playOneShot(audioClips[static_cast<std::size_t>(index)]);
}

void Character::PlayAudioRandom() {
  // With 3 clips the draw is 0 to 3, and 3 is the silent one. With no clips it is 0, which is
  // refused as well.
  const int r = world().random().range(0, static_cast<int>(audioClips.size()) + 1);
  PlayAudioOnShot(r);
}

}  // namespace skirmish
