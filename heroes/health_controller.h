#pragma once
// A hero's health: hits become health loss, health loss becomes death, death becomes a
// timed respawn. Only the hero's owning client decides a hit, a death and a respawn; it
// tells the others, which replay the same operations on their copies. Damage and kill
// credits are kept on every client from its own copy of the events.

#include <cstdint>
#include <vector>

#include "common/types.h"
#include "heroes/match_hooks.h"
#include "platform/engine.h"

namespace skirmish {

class Character;
class HeroController;
class Damage;
class HudHooks;
namespace ui {
class Image;
}

class HealthController : public Component {
 public:
  void configure(ConfigReader& config) override;
  void awake() override;
  void start() override;
  void fixedUpdate() override;

  virtual void StartRun();
  virtual void TakeDamage(float damage, int otherCharacterID);
  // A hit on this client's damage receiver by `damage`, whose attacker is on the roster:
  // DamageReceiver with its amount and attacker. A health that cares what hit it (the
  // sentry: only the wrench repairs) looks at the record first.
  virtual void TakeHit(const Damage& damage);
  virtual void Death(int killerCharacterID);
  void StartWaitRespawn();
  void Respawn();

  // Uses the display's "Fill", "FillDown" and "FillUp" images (at any depth) as the bar.
  void SetUIOnHealth(GameObject& display);
  void SetFires(bool state);
  void UpHealth(float healthAdd);
  void MedicUpHealth();
  void UpdateHealth(float currHealth);
  // The owner's damage receiver: on while the hero can be hit.
  void SetReceiving(bool on);

  std::uint16_t maxHealth = 100;
  float currentHealth = 100.0f;
  Ref<Character> character;
  Ref<GameObject> HeadUI;
  Ref<ui::Image> fillHealth;
  Ref<ui::Image> effectDownHealth;
  Ref<ui::Image> effectUpHealth;
  float effectSpeed = 0.005f;
  bool isTakeDamage = false;
  Team team = kTeamRed;
  bool activeFire = false;
  std::vector<Ref<GameObject>> fires;
  bool death = false;
  bool isGhost = false;
  bool hided = false;
  Ref<GameObject> ghost;

  const Vec3& spawnPosition() const { return defaltPos_; }
  int timeRespawn() const { return timeRespawn_; }

 protected:
  // For the sentry's and the tank's health, which share the bar, fire and credits.
  // A fire attacker's hit sets one random fire effect burning for 5 s, unless one burns.
  void catchFire(const Character* attacker);
  Routine FireFor(Ref<GameObject> fire);
  Routine WaitRespawn();
  bool owner() const;
  bool localPlayer() const;
  // Dead as the match sees it: the hero's record for a hero, else `death`.
  bool dead() const;
  // Alive by its health when the match ended here: what reaches it now is dropped unseen.
  bool endedAlive() const;
  PlayerId playerID() const;
  void noteIgnoredAfterEnd(const IgnoredEvent& event);
  void setBar(float fraction);
  void showDeathMark(bool on);
  void writePanel(int seconds);
  void showKilledBy(int killerID);
  void becomeGhost();
  // The HUD, on the local player's hero only.
  HudHooks* hud() const;
  void writeRespawnText();
  void showRespawnText(bool on);
  void showModel(bool on);
  void forgetBriefcase(HeroController& control);

  bool trailing_ = false;  // the trailing bar is catching up
  bool healing_ = false;   // the heal bar effect runs

 private:
  Ref<GameObject> uIOnHealth_;
  Vec3 defaltPos_{0.0f};
  int timeRespawn_ = 0;
  RoutineHandle countdown_;
};

}  // namespace skirmish
