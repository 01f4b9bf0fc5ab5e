/*
 * Counts briefcase captures per team and decides the match by them. The master limits how often a
 * capture counts, sends it out and counts it; other clients count it when the message passes the
 * checks in registerMessages. Both paths meet in OnCaptureDone, which ends the match at playTo.
 * Icon states go out from SetValiState and are drawn by ShowValiState. The counts feed the results
 * board and the report, the briefcases' states steer objective(), and update() turns the compass
 * arrows for the local hero.
 */
#include "modes/ctf/arena_ctf_controller.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "heroes/character.h"
#include "heroes/hero_controller.h"
#include "match/arena_manager.h"
#include "match/arena_messages.h"
#include "modes/ctf/briefcase.h"
#include "modes/ctf/home_zone.h"
#include "platform/realtime.h"

namespace skirmish {

namespace {
constexpr std::size_t kTeams = 2;
constexpr std::size_t kStates = 3;

bool validState(int state) { return state >= Briefcase::kAtHome && state <= Briefcase::kOnGround; }

template <class T>
T* at(const std::vector<Ref<T>>& list, int index) {
  // Gives null for a negative index, one past the end or an empty handle, so callers need a single
  // null check. The sign is tested before the cast, which would turn -1 into a huge number.
  return index >= 0 && static_cast<std::size_t>(index) < list.size() ? list[static_cast<std::size_t>(index)].get()
                                                                     : nullptr;
}
}  // namespace

void ArenaCTFController::configure(ConfigReader& config) {
  Component::configure(config);
  config.objects("direcValies", direcValies);
  config.components("homes", homes);
  config.components("valies", valies);
  config.components("valiStates", valiStates);
  config.get("statesSprite", statesSprite);
  config.components("txtCaptureTeam", txtCaptureTeam);
  config.get("playTo", playTo);
  // The lists are indexed by team and by state, so their sizes are fixed here.
  if (homes.size() != kTeams) config.fail("homes", "needs the home zone of each team (2)");
  if (valies.size() != kTeams) config.fail("valies", "needs the briefcase of each team (2)");
  if (statesSprite.size() != kStates) config.fail("statesSprite", "needs an icon per state: home, carried, ground (3)");
  if (playTo < 1) config.fail("playTo", "must be at least 1");
}

void ArenaCTFController::checkConfigured(ConfigReader& config) {
  for (int t = 0; t < static_cast<int>(kTeams); ++t) {
    // The position in the list stands for the team elsewhere: vali(1 - own) must be the enemy's
    // briefcase. Swapped entries would send heroes after their own.
    if (const Briefcase* v = vali(t); v != nullptr && v->team != t) {
      config.fail("valies", "entry " + std::to_string(t) + " is the briefcase of team " + std::to_string(v->team));
    }
    if (const HomeZone* h = home(t); h != nullptr && h->team != t) {
      config.fail("homes", "entry " + std::to_string(t) + " is the home zone of team " + std::to_string(h->team));
    }
  }
}

void ArenaCTFController::awake() {
  // Looked up before the claims below, which make this controller the instance; afterwards the
  // older one could no longer be found and destroyed.
  ArenaCTFController* older = instan(world());
  if (older != nullptr && older != this) world().destroy(older->gameObject());
  ModeHooks::awake();
  world().claimSingleton(*this, SingletonPolicy::ReplaceOlder);
  // The arena's messages are handed over before any start call: take ours over now.
  ArenaMessages* messages = ArenaMessages::instance(world());
  if (NetworkView* v = messages != nullptr ? messages->view() : nullptr) {
    registerMessages(*v);
  } else {
    world().log().error("ArenaCTFController on '{}': the arena has no message view", gameObject().name());
  }
}

void ArenaCTFController::onDestroy() {
  world().releaseSingleton(*this);
  ModeHooks::onDestroy();
}

bool ArenaCTFController::masterClient() const {
  const MatchHooks* match = MatchHooks::of(world());
  return match != nullptr && match->isMaster();
}

HomeZone* ArenaCTFController::home(int team) const { return at(homes, team); }
Briefcase* ArenaCTFController::vali(int team) const { return at(valies, team); }

void ArenaCTFController::SetValiState(int team, int state) {
  // Only the master sends the state, but any caller updates its own icon at once.
  if (masterClient()) {
    if (ArenaMessages* messages = ArenaMessages::instance(world())) messages->SendSetVali(team, state);
  }
  ShowValiState(team, state);
}

void ArenaCTFController::ShowValiState(int team, int state) {
  ui::Image* icon = at(valiStates, team);
  // An unknown state leaves the present icon in place.
  if (icon != nullptr && validState(state) && static_cast<std::size_t>(state) < statesSprite.size()) {
    icon->setSprite(statesSprite[static_cast<std::size_t>(state)]);
  }
}

void ArenaCTFController::OnCaptureDone(int _team) {
  if (!isPlayableTeam(_team)) return;
  if (masterClient()) {
    const auto now = static_cast<float>(world().time().time);
    // The master drops a capture that falls within kCaptureWindow of the last one counted, before
    // sending or counting it. Other clients skip this test and count what the master sent, so
    // their counts do not depend on their own clocks.
    if (now < nextTime) return;
    nextTime = now + kCaptureWindow;
    if (ArenaMessages* messages = ArenaMessages::instance(world())) messages->SendOnAValiDone(_team);
  }
  int& count = captureOfTeams[static_cast<std::size_t>(_team)];
  ++count;
  if (ui::Text* text = at(txtCaptureTeam, _team)) text->setText(std::to_string(count));
  // Later captures still raise the count, but the first team to reach playTo stays the winner.
  // With playTo at 3, the third capture passes this line and a fourth stops here.
  if (count < playTo || teamWin != -1) return;
  teamWin = _team;
  ArenaManager* arena = ArenaManager::instan(world());
  if (arena == nullptr) return;
  // Read before BeginEndGame. If the match was already over, decidedAt_ stays negative and
  // decision() does not credit the captures with ending it.
  if (!arena->endGame) decidedAt_ = arena->sinceArenaLoaded();
  arena->BeginEndGame();
}

int ArenaCTFController::GetTeamWin() const {
  if (teamWin != -1) return teamWin;
  // Before a team reaches playTo the lead decides: 2 to 1 gives team 0. A tie gives -1, for which
  // boardResult returns an empty text and leaves the result to the team scores.
  if (captureOfTeams[0] != captureOfTeams[1]) return captureOfTeams[0] > captureOfTeams[1] ? 0 : 1;
  return -1;
}

void ArenaCTFController::SetCharacter(Transform& charac) { player = charac.gameObject(); }

void ArenaCTFController::localHeroSpawned(Character& hero) { SetCharacter(hero.transform()); }

ModeHooks::Decision ArenaCTFController::decision() const {
  if (decidedAt_ < 0.0) return {};
  return {"capture", decidedAt_};
}

ModeHooks::Objective ArenaCTFController::objective(const Character& hero) const {
  // A radius of 0 still counts as a place, unlike the default of -1, and the true flag sends the
  // hero there even with enemies in sight.
  const auto at = [](const Vec3& place) { return Objective{place, 0.0f, true}; };
  const int own = hero.team;
  const HeroController* control = hero.characterController.get();
  // First duty is to bring a held briefcase home. The target is the position of the home zone's
  // parent, not of the zone itself; without a parent there is no objective.
  if (control != nullptr && control->isHoldVali) {
    const HomeZone* zone = home(own);
    const Transform* rest = zone != nullptr ? zone->transform().parent() : nullptr;
    return rest != nullptr ? at(rest->position()) : Objective{};
  }
  // Next comes the enemy briefcase, at home or on the ground. While it is being carried, the hero
  // goes on to the last case.
  if (const Briefcase* theirs = vali(1 - own); theirs != nullptr && theirs->state != Briefcase::kCarried) {
    return at(theirs->transform().position());
  }
  const Briefcase* ours = vali(own);
  // Last, chase whoever carries the hero's own briefcase. If nobody does, the empty objective
  // leaves the hero without a place to go.
  const Character* carrier = ours != nullptr && ours->state == Briefcase::kCarried ? ours->hoilder.get() : nullptr;
  return carrier != nullptr ? at(carrier->transform().position()) : Objective{};
}

nlohmann::json ArenaCTFController::reportState() const {
  nlohmann::json briefcases = nlohmann::json::array();
  std::array<int, 2> grabs{0, 0};
  for (int team = 0; team < static_cast<int>(kTeams); ++team) {
    const Briefcase* briefcase = vali(team);
    if (briefcase == nullptr) continue;
    // By the grabbing team, as the captures are counted.
    grabs[static_cast<std::size_t>(1 - team)] = briefcase->grabs();
    const Character* carrier = briefcase->hoilder.get();
    briefcases.push_back({{"state", briefcase->state},
                          {"carrier", carrier != nullptr ? nlohmann::json(carrier->playerID) : nlohmann::json()}});
  }
  return {{"captures", captureOfTeams}, {"grabs", grabs}, {"team_win", GetTeamWin()}, {"briefcases", briefcases}};
}

std::string ArenaCTFController::boardResult(Team localTeam) const {
  const int winner = GetTeamWin();
  if (winner == -1) return {};
  return winner == localTeam ? "Victory" : "Defeated";
}

void ArenaCTFController::update() {
  if (const GameObject* hero = player.get()) pointCompass(hero->transform());
}

void ArenaCTFController::pointCompass(const Transform& hero) {
  const Briefcase* cases[kTeams] = {vali(0), vali(1)};
  // Both briefcases must exist, or neither arrow turns.
  if (cases[0] == nullptr || cases[1] == nullptr) return;
  const Vec3 from = hero.position();
  const Quat toLocal = glm::inverse(hero.rotation());
  for (int i = 0; i < static_cast<int>(kTeams); ++i) {
    GameObject* arrow = at(direcValies, i);
    if (arrow == nullptr) continue;
    Vec3 to = cases[i]->transform().position() - from;
    // Drops the height difference, so a briefcase on another floor does not disturb the bearing.
    to.y = 0.0f;
    const Vec3 local = toLocal * to;
    // The angle is measured from the hero's local x axis towards local z: a briefcase along +x
    // gives 0 degrees, one along +z gives 90. It turns with the hero because the offset is first
    // brought into the hero's own frame.
    const float degrees = glm::degrees(std::atan2(local.z, local.x));
    arrow->transform().setLocalRotation(angleAxis(degrees, kForward));
  }
}

void ArenaCTFController::registerMessages(NetworkView& v) {
  v.handle<int, int>(*this, "RPC_SetValiState", [this](int team, int state, const MessageInfo& info) {
    // A message from anyone but the master stops here, before its values are looked at.
    if (!sentByMaster(world(), "RPC_SetValiState", info)) return;
    if (!isPlayableTeam(team) || !validState(state)) {
      world().log().warn("RPC_SetValiState({}, {}) dropped: team or state out of range", team, state);
      return;
    }
    ShowValiState(team, state);
  });
  v.handle<int>(*this, "RPC_OnAValiDone", [this](int team, const MessageInfo& info) {
    if (!sentByMaster(world(), "RPC_OnAValiDone", info)) return;
    if (!isPlayableTeam(team)) {
      world().log().warn("RPC_OnAValiDone({}) dropped: team out of range", team);
      return;
    }
    // On a client that is not the master this skips the window and the sending, and goes straight
    // to the count.
    OnCaptureDone(team);
  });
}

}  // namespace skirmish
