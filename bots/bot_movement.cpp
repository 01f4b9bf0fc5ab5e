/*
 * Drives a bot's hero from the controller object. SetCharacter() must come first: it borrows the
 * hero's animators, body and aim point and switches the hero's own movement off. Then Move() turns
 * and animates each frame, Aim() presses the trigger and EndShoot() lets it go, with enemy and
 * animatorShoot carrying the state between them. Death() and Respawn() run the base class's part,
 * then tell the brain.
 */
#include "bots/bot_movement.h"

#include "bots/ai_controller_base.h"
#include "heroes/ai_run_around.h"
#include "heroes/character.h"
#include "heroes/hero_controller.h"
#include "platform/animation.h"
#include "platform/navigation.h"
#include "platform/physics.h"
#include "platform/realtime.h"

namespace skirmish {

namespace {
// Closer than this the aim point stays where it is: the shot goes straight ahead.
constexpr float kAimPointMinDistance = 3.0f;
constexpr float kWalkDamp = 0.01f;
constexpr float kWalkBlend = 2.0f;
}  // namespace

void BotMovement::configure(ConfigReader& config) {
  Component::configure(config);
  config.component("agent", agent);
  config.get("aimHeight", aimHeight);
}

// Nothing of the controller object: every part comes from the hero at set-up.
void BotMovement::awake() {
  aIController = gameObject().getComponent<AIControllerBase>();
  if (!agent) agent = gameObject().getComponent<NavMeshAgent>();
}

void BotMovement::start() {}

void BotMovement::SetCharacter(Character& hero) {
  character = hero;
  // The check against this keeps the component from copying from itself and then disabling itself
  // when the lookup returns it.
  if (CharacterMovement* own = hero.gameObject().getComponent<CharacterMovement>(); own != nullptr && own != this) {
    TPSAnimator = own->TPSAnimator;
    animator = own->TPSAnimator;
    FPSAnimator = own->TPSAnimator;
    TPS = own->TPS;
    FPS = own->FPS;
    m_Rigidbody = own->m_Rigidbody;
    speed = own->speed;
    groundCheck = own->groundCheck;
    groundMask = own->groundMask;
    targetLook = own->targetLook;
    targetForLook = own->targetForLook;
    own->setEnabled(false);
  }
  // Kept in local space, so EndShoot() can put the aim point back relative to its parent wherever
  // the hero has walked since.
  if (GameObject* aimPoint = targetLook.get()) defaultTargetLookPos = aimPoint->transform().localPosition();
  if (Rigidbody* body = m_Rigidbody.get()) body->freezeAll();
  isBot = true;
  hero.characterMovement = Ref<CharacterMovement>(this);
  setEnabled(true);
}

bool BotMovement::owned() const {
  const Character* hero = character.get();
  return hero != nullptr && hero->isMine();
}

void BotMovement::Move(Vec3 input) {
  Animator* a = animator.get();
  if (dead() || dacing) {
    if (a != nullptr) a->setFloat("Y", 0.0f);
    return;
  }
  NavMeshAgent* nav = agent.get();
  const GameObject* target = aim ? enemy.get() : nullptr;
  // While there is an enemy to face, the agent must not rotate the controller, or it would fight
  // the turn below; without one the agent steers again.
  if (nav != nullptr) nav->updateRotation = target == nullptr;
  if (target != nullptr) {
    const Vec3 here = transform().position();
    Vec3 at = target->transform().position();
    // Levelling the target's height keeps the turn about the vertical axis; the length check
    // avoids normalising a zero vector when both stand on one spot.
    at.y = here.y;
    if (glm::length(at - here) > 1e-4f) transform().setRotation(lookRotation(glm::normalize(at - here)));
  }
  // An attack leaves the walk blend as it was; the turn above still happens.
  if (isAttack) return;
  // A normalised input gives 2 * 1 = 2 for the blend, and a standing agent's zero input gives 0.
  const float walk = kWalkBlend * glm::length(input);
  if (a != nullptr) a->setFloat("Y", walk, kWalkDamp, world().time().deltaTime);
  shareWalk(Vec2(0.0f, walk));
}

void BotMovement::Aim(GameObject& target) {
  Character* hero = character.get();
  if (hero == nullptr || !hero->isMine() || hero->death) return;
  enemy = Ref<GameObject>(&target);
  aim = true;
  placeAimPoint(target);
  // Repeated calls only update the enemy and the aim point: the trigger goes down once, until
  // EndShoot() resets the flag.
  if (animatorShoot) return;
  animatorShoot = true;
  if (Animator* a = animator.get()) a->setBool("Shoot", true);
  // The player's trigger: the firing loop announces the attack and paces every shot.
  if (HeroController* controller = hero->characterController.get()) controller->UITouchFireDown();
}

void BotMovement::placeAimPoint(const GameObject& target) {
  GameObject* aimPoint = targetLook.get();
  if (aimPoint == nullptr) return;
  const Vec3 at = target.transform().position();
  if (glm::distance(at, transform().position()) < kAimPointMinDistance) return;
  aimPoint->transform().setPosition(at + Vec3(0.0f, aimHeight, 0.0f));
}

// Clearing the enemy makes the next Move() hand rotation back to the agent. The trigger is
// released only if Aim() had pressed it.
void BotMovement::EndShoot() {
  CharacterMovement::EndShoot();
  enemy = Ref<GameObject>();
  if (GameObject* aimPoint = targetLook.get()) aimPoint->transform().setLocalPosition(defaultTargetLookPos);
  if (!animatorShoot) return;
  animatorShoot = false;
  if (Animator* a = animator.get()) a->setBool("Shoot", false);
  Character* hero = character.get();
  if (HeroController* controller = hero != nullptr ? hero->characterController.get() : nullptr) {
    controller->UITouchFireUp();
  }
}

// A jump ends with the life it began in: a body falling into the kill zone comes back
// standing.
void BotMovement::Death(int type) {
  CharacterMovement::Death(type);
  AIControllerBase* brain = aIController.get();
  if (brain == nullptr) return;
  if (AIRunAround* strafing = brain->aIRunAround.get()) strafing->FinishJump();
  brain->Death();
}

void BotMovement::Respawn() {
  CharacterMovement::Respawn();
  AIControllerBase* brain = aIController.get();
  if (brain == nullptr) return;
  if (AIRunAround* strafing = brain->aIRunAround.get()) strafing->FinishJump();
  brain->Relive();
}

void BotMovement::StartDancing() {
  if (!owned()) return;
  dacing = true;
}

void BotMovement::FinishDancing() {
  if (!owned()) return;
  dacing = false;
  NavMeshAgent* nav = agent.get();
  if (nav != nullptr && nav->isOnNavMesh()) nav->setStopped(false);
}

void BotMovement::UpdateSpeed(float newSpeed) {
  speed = newSpeed;
  if (NavMeshAgent* nav = agent.get()) nav->setSpeed(newSpeed);
}

}  // namespace skirmish
