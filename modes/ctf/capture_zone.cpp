/*
 * Turns a briefcase entering the zone into a score and a return, in a fixed order: the arena
 * controller counts the capture, the carrier lets go, the briefcase goes home, and the other
 * clients are told.
 */
#include "modes/ctf/capture_zone.h"

#include "heroes/character.h"
#include "heroes/hero_controller.h"
#include "heroes/match_hooks.h"
#include "modes/ctf/arena_ctf_controller.h"
#include "modes/ctf/briefcase.h"

namespace skirmish {

void CaptureZone::configure(ConfigReader& config) {
  Component::configure(config);
  config.get("team", team);
  if (!isPlayableTeam(team)) config.fail("team", "must be 0 or 1");
}

void CaptureZone::onTriggerEnter(Collider& other) {
  const MatchHooks* match = MatchHooks::of(world());
  if (match == nullptr || !match->isMaster() || !other.gameObject().compareTag("Vali")) return;
  if (!match->battleStarted() || match->matchEnded()) return;
  Briefcase* vali = other.gameObject().getComponent<Briefcase>();
  // At home it is where it belongs (its own base's zone): nothing to count or send.
  if (vali == nullptr || vali->state == Briefcase::kAtHome) return;
  // In team 0's zone, the briefcase of team 1 scores for team 0, while team 0's own only goes
  // home.
  if (vali->team != team) {
    if (ArenaCTFController* arena = ArenaCTFController::instan(world())) arena->OnCaptureDone(team);
  }
  // Taken before BackToHome clears `hoilder`. It is null for a briefcase lying on the ground.
  Character* carrier = vali->hoilder.get();
  if (HeroController* control = carrier != nullptr ? carrier->characterController.get() : nullptr) {
    control->ValiBackHome();
  }
  vali->BackToHome();
  vali->SendBackHome();
}

}  // namespace skirmish
