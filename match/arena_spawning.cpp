// Spawning of the local hero, the bots and the robots. Each client spawns its own hero
// and its share of the bots over the network and runs what it spawned.
#include <cmath>

#include "frontend/run_state.h"
#include "heroes/character.h"
#include "heroes/character_movement.h"
#include "heroes/health_controller.h"
#include "heroes/hero_controller.h"
#include "match/arena_manager.h"
#include "match/arena_messages.h"
#include "match/camera_controller.h"
#include "match/hud.h"
#include "match/match_roster.h"
#include "match/mode_hooks.h"
#include "match/spawn_rules.h"
#include "platform/audio.h"
#include "platform/realtime.h"
#include "platform/ui.h"

namespace skirmish {

namespace {
// Room positions wrap around this number of spawn points per team: position 7 gets point 7 % 5 =
// 2.
constexpr int kPlaces = 5;

// Finds child `index` under the team's parent object. The result is null for a team or index out
// of range and for a parent that is gone, and each caller picks its own fallback: SpawnPlayer uses
// the world's origin, spawnBotController leaves the bot out.
const GameObject* spawnPoint(const std::vector<Ref<GameObject>>& parents, int team, int index) {
  if (team < 0 || static_cast<std::size_t>(team) >= parents.size()) return nullptr;
  const GameObject* p = parents[static_cast<std::size_t>(team)].get();
  if (p == nullptr || index < 0 || index >= p->transform().childCount()) return nullptr;
  return &p->transform().child(index).gameObject();
}
}  // namespace

// Spawns this client's hero over the network, then ties camera, HUD, identity, outfit and sound to
// it. A roster record under the player's id ends the call at the top, so a repeated call makes no
// second hero. The mode's hook comes last and therefore gets a hero that is already set up.
void ArenaManager::SpawnPlayer() {
  const PlayerId id = humanPlayerId(localActor());
  MatchRoster* roster = MatchRoster::instance(world());
  if (roster != nullptr && roster->record(id) != nullptr) return;
  RealtimeClient* n = net();
  if (n == nullptr || heroes.empty()) {
    world().log().error("no hero spawned: the arena has no realtime client or no hero templates");
    return;
  }
  // A negative position means that the room's list does not hold this actor. The hero is still
  // spawned, with 0 in place of the position.
  int k = roomPosition();
  if (k < 0) {
    // SpawnBot uses the same flag, so the missing position is logged once, by whichever method
    // meets it first.
    if (!missingPositionLogged_)
      world().log().warn("actor {} is missing from the room's actors: spawning at point 0", localActor());
    missingPositionLogged_ = true;
    k = 0;
  }
  const GameObject* point = spawnPoint(tranformTeams, playerTeam, k % kPlaces);
  Vec3 pos = point != nullptr ? point->transform().position() : Vec3(0.0f);
  const Quat rot = point != nullptr ? point->transform().rotation() : Quat(1.0f, 0.0f, 0.0f, 0.0f);
  // Positions 0 and 5 share point 0, so a random shift of up to one unit on x and z keeps their
  // heroes from starting on exactly the same spot. The height stays that of the point.
  pos += Vec3(world().random().range(-1.0f, 1.0f), 0.0f, world().random().range(-1.0f, 1.0f));
  // An unknown hero id, or one beyond the template list, becomes 0 and is stored that way.
  // Template 0 exists, because an empty list has already returned above.
  if (!isHeroId(playerHero) || static_cast<std::size_t>(playerHero) >= heroes.size()) playerHero = 0;
  auto made = n->instantiate("Characters/General/" + heroes[static_cast<std::size_t>(playerHero)].name(), pos, rot);
  Character* hero = made ? made.value()->getComponent<Character>() : nullptr;
  // Two failures meet here: the instantiation itself failed, or it made an object without a
  // Character. The log line tells them apart.
  if (hero == nullptr) {
    world().log().error("the player's hero was not spawned: {}", made ? "no Character" : made.error());
    return;
  }
  // Must be set before armHero runs below: armHero compares its argument with playerCharacter to
  // decide whether the controller starts too.
  playerCharacter = hero;
  if (CharacterMovement* movement = hero->characterMovement.get()) movement->SetFPSMode();
  hero->FPSMode = true;
  // The local position is cleared after the new parent is set, because it is measured from that
  // parent: zero puts the camera right at the hero's view point.
  if (GameObject* cam = camFPS.get(); cam != nullptr && hero->camFPSPos) {
    cam->transform().setRotation(hero->camFPSPos->transform().rotation());
    cam->transform().setParent(&hero->camFPSPos->transform(), true);
    cam->transform().setLocalPosition(Vec3(0.0f));
  }
  if (CameraController* rig = cameraController.get()) rig->targetLook = hero->gameObject();
  Hud* gui = gUIController.get();
  if (gui != nullptr) gui->SetCharacter(*hero);
  const RunState* gm = RunState::instan(world());
  // Buttons for owned dances need the user's items, so they are left out without a RunState and in
  // the arena test mode.
  if (gm != nullptr && !gm->testArena && gui != nullptr) {
    for (const OwnedDance& d : fittingDances(gm->user.userItems, gm->allItems, hero->heroName)) {
      gui->InstanDanceButton(d.displayName, d.idDance, d.itemId);
    }
  }
  if (gui != nullptr) showHeroPictures(*gui, *hero);
  hero->gUIController = gui;
  hero->SetInfor(playerTeam, gm != nullptr ? gm->user.username : std::string("Player"), id);
  // A hero that arrives while the battle runs (a late joiner) missed the start's arming.
  if (startedGame) armHero(*hero);
  // With the listener attached at the hero's own origin, the player hears the arena from where the
  // hero stands, whichever camera is showing.
  if (GameObject* listener = audioListener.get()) {
    listener->transform().setParent(&hero->transform(), false);
    listener->transform().setLocalPosition(Vec3(0.0f));
  }
  if (HeroController* controller = hero->characterController.get(); controller != nullptr && gm != nullptr) {
    if (!gm->user.helmet.empty()) controller->WearHelmet(gm->user.helmet);
    if (!gm->user.misc.empty()) controller->WearMisc(gm->user.misc);
  }
  // A HUD speed of 0 leaves the hero's own rotationSpeed as it is.
  if (gui != nullptr && gui->rotateSpeed != 0.0f) {
    if (CharacterMovement* movement = hero->characterMovement.get()) {
      movement->rotationSpeed = gui->rotateSpeed;
    }
  }
  if (AudioSource* music = audioSource.get(); music != nullptr && (gui == nullptr || !gui->offMusic)) music->play();
  if (ModeHooks* rules = ModeHooks::of(world())) rules->localHeroSpawned(*hero);
}

void ArenaManager::showHeroPictures(Hud& gui, const Character& hero) const {
  // A negative team turns into a huge number in the cast, so the one bound check covers both ends.
  // A team without an entry gives an empty picture name.
  const auto pick = [&](const std::vector<std::string>& byTeam) {
    return static_cast<std::size_t>(playerTeam) < byTeam.size() ? byTeam[static_cast<std::size_t>(playerTeam)]
                                                                : std::string();
  };
  const bool impostor = gameMode == static_cast<int>(GameMode::Impostor);
  if (ui::Image* icon = gui.ultimateIcon.get(); icon != nullptr && !impostor) {
    icon->setSprite(pick(hero.ultimateIcon));
    if (Transform* frame = icon->transform().parent()) frame->gameObject().setActive(true);
  }
  for (ui::Image* picture : {gui.avt.get(), gui.avtInEndGamePanel.get()}) {
    if (picture == nullptr) continue;
    picture->setSprite(pick(hero.heroPic));
    picture->setNativeSize();
  }
  // The button goes away for a hero without an ultimate and for every hero in Impostor mode, which
  // also skips the icon above.
  if (GameObject* area = gui.ultimateButton.get(); area != nullptr && (!hero.hasUltimate || impostor)) {
    area->setActive(false);
  }
}

// The bot shares are worked out from the number of heroes per team. A client that counted before
// all heroes had arrived could reach another result than the rest, so it waits for them first.
void ArenaManager::OnSpawnBotMessage() {
  if (playersHeroesIn()) {
    SpawnBot();
  } else {
    startRoutine(WaitRosterThenSpawnBot());
  }
}

// Spawns this client's part of the bots. Impostor mode has none. Ordinary bots are left out when a
// RunState exists with autoMatching off, while robots in the robot waves come in either case.
void ArenaManager::SpawnBot() {
  if (gameMode == static_cast<int>(GameMode::Impostor)) return;
  if (net() == nullptr || heroes.empty()) {
    world().log().error("no bots spawned: the arena has no realtime client or no hero templates");
    return;
  }
  const RunState* gm = RunState::instan(world());
  const bool robots = gameMode == static_cast<int>(GameMode::RobotWaves);
  if (gm == nullptr || gm->autoMatching) {
    const int k = roomPosition();
    if (k < 0) {
      if (!missingPositionLogged_)
        world().log().warn("actor {} is missing from the room's actors: no bot share", localActor());
      missingPositionLogged_ = true;
    }
    // Every client counts the same heroes, its own bots and the master's not among them.
    const auto [c0, c1] = playersHeroesByTeam();
    // Offline the share is worked out for a single player, without asking the room.
    const int players = offline() ? 1 : net()->roomPlayerCount();
    // The mode number picks the controller: mode 2 loads "Characters/Bot/AIController2".
    const std::string path = "Characters/Bot/AIController" + std::to_string(gameMode);
    const BotShareInput share{
        .mode = gameMode, .roomPosition = k, .players = players, .heroesTeam0 = c0, .heroesTeam1 = c1};
    for (const BotPlacement& b : botShare(share)) {
      const TemplateRef& hero =
          heroes[static_cast<std::size_t>(world().random().range(0, static_cast<int>(heroes.size())))];
      spawnBotController(path, trasformAITeams, b, hero);
    }
  }
  if (robots) SpawnMachine();
}

// Makes the networked controller first and then lets it create its hero, passing on the
// controller's view id. A failure drops just this bot, and the caller's loop goes on with the
// next.
void ArenaManager::spawnBotController(const std::string& path, const std::vector<Ref<GameObject>>& points,
                                      const BotPlacement& place, const TemplateRef& hero) {
  RealtimeClient* n = net();
  if (n == nullptr) return;
  const GameObject* at = spawnPoint(points, place.team, place.spawnPoint);
  if (at == nullptr) {
    world().log().warn("bot {} not spawned: team {} has no spawn point {}", place.playerID, place.team,
                       place.spawnPoint);
    return;
  }
  auto made = n->instantiate(path, at->transform().position(), at->transform().rotation());
  BotHooks* controller = made ? made.value()->getComponent<BotHooks>() : nullptr;
  const NetworkView* view = made ? made.value()->getComponent<NetworkView>() : nullptr;
  if (controller == nullptr || view == nullptr) {
    world().log().error("bot controller {} not spawned: {}", path, made ? "no controller or view" : made.error());
    return;
  }
  // The controller already holds its slot while CreateCharacter runs, which is why the failure
  // branch has to clear the slot again.
  putBotInSlot(place.team, place.slot, *controller);
  if (!controller->CreateCharacter(hero, place.slot, place.team, place.playerID, view->viewId())) {
    // A controller without its hero must neither hold the slot nor run.
    clearBotSlot(place.team, place.slot);
    destroyOverNetwork(controller->gameObject());
    return;
  }
  // Only controllers whose hero was created get into this list, which armOwnHeroes walks when it
  // arms this client's bots.
  aiMineSpawns.emplace_back(controller);
  // armOwnHeroes reaches just the bots listed when it runs, so one added during the battle is
  // armed here.
  if (Character* bot = controller->hero(); bot != nullptr && startedGame) armHero(*bot);
}

// Robots come from the mode's own templates instead of `heroes`, and stand at the points in
// tranformTeams, where ordinary bots use trasformAITeams. Without templates the wave is skipped
// with a warning.
void ArenaManager::SpawnMachine() {
  const ModeHooks* rules = ModeHooks::of(world());
  const std::vector<TemplateRef>* robots = rules != nullptr ? &rules->robotTemplates() : nullptr;
  if (robots == nullptr || robots->empty()) {
    world().log().warn("robot waves without robot templates: no robots spawned");
    return;
  }
  const int players = offline() || net() == nullptr ? 1 : net()->roomPlayerCount();
  for (const BotPlacement& r : robotShare(roomPosition(), players)) {
    const auto pick = static_cast<std::size_t>(world().random().range(0, static_cast<int>(robots->size())));
    spawnBotController("Characters/Bot/AIControllerMachine", tranformTeams, r, (*robots)[pick]);
  }
}

// Guards both slot writers below. A placement outside the table is ignored by them, so such a bot
// runs without a slot.
bool ArenaManager::hasBotSlot(int team, int index) const {
  if (team < 0 || static_cast<std::size_t>(team) >= aIInteams.size()) return false;
  return index >= 0 &&
         static_cast<std::size_t>(index) < aIInteams[static_cast<std::size_t>(team)].aIControllerBases.size();
}

void ArenaManager::putBotInSlot(int team, int index, Component& controller) {
  if (!hasBotSlot(team, index)) return;
  aIInteams[static_cast<std::size_t>(team)].aIControllerBases[static_cast<std::size_t>(index)] =
      Ref<Component>(&controller);
}

void ArenaManager::clearBotSlot(int team, int index) {
  if (!hasBotSlot(team, index)) return;
  aIInteams[static_cast<std::size_t>(team)].aIControllerBases[static_cast<std::size_t>(index)] = Ref<Component>();
}

// Pictures are picked by the team of the hero passed in, whereas showHeroPictures goes by the
// local player's team.
void ArenaManager::SetAvatarInGUI(Character& hero) {
  Hud* gui = gUIController.get();
  if (gui == nullptr) return;
  const auto pick = [&](const std::vector<std::string>& byTeam) {
    return static_cast<std::size_t>(hero.team) < byTeam.size() ? byTeam[static_cast<std::size_t>(hero.team)]
                                                               : std::string();
  };
  gui->SetUIAllCharacter(hero, pick(hero.heroAvatar), pick(hero.ultimateIcon));
  if (MatchRoster* roster = MatchRoster::instance(world())) roster->KeepIdentity(hero);
}

// Arms what this client runs: its own hero and the bots it spawned. A controller that is gone
// yields null from its Ref and from the cast, and is passed over. Each bot's hero is armed before
// the bot's StartBattle.
void ArenaManager::armOwnHeroes() {
  if (Character* hero = playerCharacter.get()) armHero(*hero);
  for (const Ref<Component>& c : aiMineSpawns) {
    auto* bot = dynamic_cast<BotHooks*>(c.get());
    if (Character* hero = bot != nullptr ? bot->hero() : nullptr) armHero(*hero);
    if (bot != nullptr) bot->StartBattle();
  }
}

// The health of players' heroes and bots alike starts receiving here. Only the local player's hero
// goes on to its controller's StartBattle; bots are started through BotHooks in armOwnHeroes.
void ArenaManager::armHero(Character& hero) {
  if (HealthController* h = hero.healthController.get()) h->SetReceiving(true);
  if (&hero != playerCharacter.get()) return;
  if (HeroController* control = hero.characterController.get()) control->StartBattle();
}

}  // namespace skirmish
