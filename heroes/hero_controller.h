#pragma once
// The hero's weapon and ability controller: what every hero does the same way (the
// firing loop, ammunition and reload, two weapon slots, the ultimate cooldown, the view
// switches, dances and cosmetics). Each hero class derives from it and fills in `Fire`,
// `_Shoot` and the rest. The same object serves the local player, bots and copies.

#include <functional>
#include <string>
#include <vector>

#include "common/rate_window.h"
#include "platform/engine.h"

namespace skirmish {

class Animator;
class BoneFollower;
class Character;
class Damage;
class HudHooks;
class AimSolver;
class BriefcaseHooks;

class HeroController : public Component {
 public:
  void configure(ConfigReader& config) override;
  void awake() override;
  void start() override;

  virtual void StartRun() {}
  virtual void _StartReload() {}
  virtual void _EndReload();
  // The third-person shot of every copy, made without checks.
  virtual void _Shoot();
  // The fire button (HUD) or a bot: starts a firing loop of its own.
  virtual void UITouchFireDown();
  virtual void UITouchFireUp();
  // The owner's first-person shot, with rate and ammunition checks; called every frame
  // the fire button is held.
  virtual void Fire() {}
  virtual void _EndShoot();
  virtual void Ultimate();
  virtual void FinishUltimate() {}
  virtual void ReCanUltimate();
  // The briefcase (capture the flag): carried slowed to 80 %, dropped where the carrier
  // falls, or taken home by a capture.
  virtual void PickupValies(BriefcaseHooks& vali);
  virtual void DropVali();
  void ValiBackHome();
  virtual void SwitchWeapon(int index);
  // The robot bomb (robot waves), robots only: planting it ends the match 5 s later.
  void DeplyBoom();
  void DeployEndGame();
  // An animation event of a close-range attack: opens the `damageNear` zone for 0.06 s.
  void ActiveDamageNear();

  // Arms the hero when the battle starts.
  void StartBattle();
  // A copy's shot (RPC_Shoot) or a bot's animation event. A copy makes at most
  // `kCopyShotsPerSecond` shots a second, however many messages arrive.
  void Shoot();
  static constexpr int kCopyShotsPerSecond = 30;
  void Reload();
  // The pre-battle ultimate: a random dance.
  void Fun();
  void SwitchFPS();
  void SwitchTPS();
  // The overview camera now and, after `delay` seconds, `callBack` (if any).
  void PlayerSeeTPS(std::function<void()> callBack, float delay);
  void Dance(int danceId);
  void CancelDance();
  // The end of a dance clip (or a cancel).
  void _DanceEnd();

  // Puts on "Items/Helmets/<id>" at the helmet point (hiding the default helmet) or
  // "Items/Miscs/<id>" on the model root; the owner tells every client, those that join
  // later included. A name that could leave its folder is refused; an item without a
  // template wears nothing and keeps the default helmet.
  void WearHelmet(const std::string& helmet);
  void WearMisc(const std::string& misc);

  const std::string& helmet() const { return helmet_; }
  const std::string& misc() const { return misc_; }
  int clipBullets() const { return bulletInClip; }
  bool reloading() const { return isReloading; }
  bool shooting() const { return isShoting; }
  float ultimateCooldown() const { return static_cast<float>(timeWaitUltimateIn); }

  Ref<Character> character;
  std::vector<Ref<GameObject>> shootPoints;
  Ref<GameObject> shotPointFPS;
  TemplateRef bulletPrefap;
  int nextShootPoint = 0;
  std::vector<std::string> shootSound;
  std::vector<std::string> reloadSound;
  float damage = 0.0f;
  int timeWaitUltimate = 30;
  bool canUltimate = true;
  bool dancing = false;
  bool isHoldVali = false;
  Ref<BriefcaseHooks> valiHold;
  std::vector<Ref<GameObject>> valiVisuals;
  Ref<GameObject> weapon;
  Ref<GameObject> helmetObj;
  Ref<Damage> damageNear;
  float timeShot = 0.2f;
  float timeReload = 1.5f;
  float timeFireDelay = 0.0f;
  int clipBulletAmount = 10;
  std::vector<Ref<Animator>> FPSAnimators;
  std::vector<Ref<GameObject>> FPSVisuals;
  std::vector<Ref<GameObject>> weapons;
  int currentWeapon = 0;
  std::vector<float> distanceAttacks;
  std::vector<std::string> weaponIcons;
  Ref<BoneFollower> alignBones;
  std::vector<Ref<GameObject>> origin;
  std::string kazokick;  // the clip of dance 6

 protected:
  Ref<Animator> animator;
  float timeNextShot = 0.0f;
  int bulletInClip = 0;
  bool isReloading = false;
  bool isShoting = false;
  Ref<GameObject> miscObj;

  // For the classes: the hero's state as every operation reads it.
  bool dead() const;
  bool mine() const;
  bool localPlayer() const;
  // The HUD, on the local player's hero only.
  HudHooks* hud() const;
  bool battleStarted() const;
  Animator* tpsAnimator() const;
  // The animator of the view in use: the current weapon's arms in first person, else the
  // body's (`animator` is only the one at start).
  Animator* currentAnimator() const;
  AimSolver* lookAt() const;
  // A shot of `shot` (a template carrying a Damage) from `muzzle` towards the hero's aim
  // point, with this hero as attacker and `amount` per hit, and with `flashAt` a muzzle
  // flash there; null when it cannot be made.
  GameObject* launchShot(const TemplateRef& shot, GameObject& muzzle, float amount, GameObject* flashAt = nullptr);
  // The hero's base damage (`CharacterStat.damage`; the controller's `damage` without one).
  float statDamage() const;
  // Where a copy's shot leaves: a player's from the first-person muzzle, which the view's
  // aim pitch puts where the owner's shot left; a bot's from its body's gun on every client.
  bool shootsFromFirstPerson() const;
  // The first-person muzzle, or the body's first shoot point (see above).
  GameObject* copyMuzzle() const;
  // The body's first shoot point: where every copy shows its muzzle flash.
  GameObject* bodyFlash() const;
  // Plays `shootSound[weapon]` once, if the hero has that sound.
  void playShotSound(int weapon) const;
  // One round less; an empty clip starts the reload.
  void useRound();

 private:
  Routine FiringLoop();
  Routine Reloading();
  Routine UltimateCooldown();
  Routine CallAfter(std::function<void()> callBack, float delay);
  Routine OpenDamageNear();
  void showVali(bool on);
  void briefcaseMessage(bool on);
  GameObject* wearItem(const std::string& folder, const std::string& id, GameObject* at);

  int timeWaitUltimateIn = 10;
  RoutineHandle cooldown_;
  RoutineHandle damageNearTimer_;
  RateWindow copyShots_{kCopyShotsPerSecond};
  float defaultSpeed = 5.0f;
  int lastDanceID = -1;
  std::string helmet_;
  std::string misc_;
};

}  // namespace skirmish
