/*
 * Decides what a medkit place holds, turns the model, and gives the kit to a hurt hero that
 * touches it. In a room, start waits for the shared seed, then checks the taken list and only then
 * draws; outside a room it draws at once from the world's own random source. `kind_` is -1 before
 * the draw and again after the pick-up, while `taken_` marks a kit as spoken for, so touch tests
 * both. A pick-up that arrives before the draw is held in `takenBy_` for draw to apply.
 */
#include "heroes/medkit_controller.h"

#include <algorithm>
#include <string>

#include "common/random.h"
#include "common/text.h"
#include "heroes/character.h"
#include "heroes/health_controller.h"
#include "heroes/hero_messages.h"
#include "platform/physics.h"
#include "platform/realtime.h"

namespace skirmish {

namespace {
constexpr std::string_view kPlacePrefix = "Medkit";

// Kind by roll of 0..99: 30 % small, 20 % medium, 10 % large, 40 % none.
int kindOf(int roll) { return roll < 30 ? 0 : roll < 50 ? 1 : roll < 60 ? 2 : -1; }

// "Medkit7" gives 7, while "Medkit64" and "Crate7" give -1, which start treats as no place.
int placeOf(std::string_view name) {
  if (!name.starts_with(kPlacePrefix)) return -1;
  const std::optional<int> place = parseInt(name.substr(kPlacePrefix.size()));
  return place && *place >= 0 && *place < MedkitController::kMaxPlaces ? *place : -1;
}

// Whether the list of taken places ("3,7,") names `place`.
bool listed(std::string_view list, int place) {
  // Compares whole numbers, not text, so place 3 is not found in "13,".
  const std::vector<int> places = parseIntList(list, ',');
  return std::find(places.begin(), places.end(), place) != places.end();
}

// Neighbouring seeds and places must not give neighbouring draws.
std::uint64_t mix(std::uint64_t x) {
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}
}  // namespace

MedkitController* MedkitController::atPlace(World& world, int place) {
  if (place < 0 || place >= kMaxPlaces) return nullptr;
  GameObject* o = world.find("Medkits/" + std::string(kPlacePrefix) + std::to_string(place), true);
  return o != nullptr ? o->getComponent<MedkitController>() : nullptr;
}

void MedkitController::configure(ConfigReader& config) {
  Component::configure(config);
  config.object("visualObj", visualObj);
  config.objects("medkit", medkit);
  // draw indexes `medkit` by kind without a bounds check, so the list must be as long as the table
  // of amounts.
  if (medkit.size() != healthAmounts_.size()) config.fail("medkit", "needs one model per kind (3)");
}

void MedkitController::start() {
  place_ = placeOf(gameObject().name());
  for (const Ref<GameObject>& m : medkit) {
    if (GameObject* o = m.get()) o->setActive(false);
  }
  const RealtimeClient* net = world().system<RealtimeClient>();
  if (net == nullptr || !net->inRoom()) {
    draw(world().random().range(0, 100));
  } else if (place_ < 0) {
    // Not on a numbered place, so no other client could name it: it stays empty.
    world().log().warn("medkit '{}' is not on a medkit place", gameObject().name());
    world().destroy(gameObject());
  } else {
    startRoutine(WaitForSeed());
  }
}

Routine MedkitController::WaitForSeed() {
  int seed = 0;
  co_await Until([&] {
    const RealtimeClient* net = world().system<RealtimeClient>();
    // No client or no property reads as 0, which keeps the wait going.
    seed = net != nullptr ? propertyInt(net->roomProperties(), kSeedProperty, 0) : 0;
    return seed != 0;
  });
  // The place fills the low eight bits, enough for 0 to 63, and the seed the bits above, so
  // different pairs never mix the same input: seed 5 and place 3 give 5 * 256 + 3 = 1283. Going
  // through 32 unsigned bits keeps a negative seed from spreading its sign into the upper half.
  Random shared(
      mix((static_cast<std::uint64_t>(static_cast<std::uint32_t>(seed)) << 8u) | static_cast<std::uint64_t>(place_)));
  // Checked before the draw, so `kind_` is still -1 and Pickuped removes the kit without trying to
  // record it again.
  if (takenInRoom()) {
    Pickuped();
    co_return;
  }
  draw(shared.range(0, 100));
}

bool MedkitController::takenInRoom() const {
  const RealtimeClient* net = world().system<RealtimeClient>();
  return net != nullptr && listed(propertyString(net->roomProperties(), kTakenProperty), place_);
}

void MedkitController::recordTaken() const {
  RealtimeClient* net = world().system<RealtimeClient>();
  if (net == nullptr || !net->inRoom() || !net->isMasterClient() || place_ < 0 || takenInRoom()) return;
  // The property is rewritten whole: "3,7," with place 12 becomes "3,7,12,".
  const std::string list = propertyString(net->roomProperties(), kTakenProperty) + std::to_string(place_) + ",";
  if (Status s = net->setRoomProperties({{std::string(kTakenProperty), list}}); !s) {
    world().log().warn("taken medkit {} not recorded: {}", place_, s.error());
  }
}

void MedkitController::draw(int roll) {
  kind_ = kindOf(roll);
  if (kind_ < 0) {
    taken_ = true;
    world().destroy(gameObject());
    return;
  }
  healthAmount = healthAmounts_[static_cast<std::size_t>(kind_)];
  if (GameObject* model = medkit[static_cast<std::size_t>(kind_)].get()) model->setActive(true);
  // The kind and amount are set by now, so the held pick-up goes straight through to healing and
  // removal.
  if (Character* hero = takenBy_.get()) TakenBy(*hero);
}

void MedkitController::update() {
  if (kind_ < 0) return;
  if (GameObject* v = visualObj.get())
    v->transform().rotate(Vec3(0.0f, 1.0f, 0.0f), speedRotate_ * world().time().deltaTime);
}

void MedkitController::onTriggerEnter(Collider& other) { touch(other); }

// Also while inside: a hero who walked in at full health takes it once hurt.
void MedkitController::onTriggerStay(Collider& other) { touch(other); }

void MedkitController::touch(Collider& other) {
  if (kind_ < 0 || taken_ || !other.gameObject().compareTag("Player")) return;
  Character* hero = other.gameObject().getComponent<Character>();
  if (hero == nullptr || !hero->isMine() || hero->death) return;
  const HealthController* health = hero->healthController.get();
  // A hero at full health leaves the kit untouched, and the next stay event asks again.
  if (health == nullptr || health->death || health->currentHealth >= health->maxHealth) return;
  if (HeroMessages* rpc = hero->heroRPC_Functions.get()) rpc->SendPickupMedkit(place_);
  TakenBy(*hero);
}

void MedkitController::TakenBy(Character& hero) {
  if (kind_ < 0) {
    // Keeps only the first early taker. After Pickuped `kind_` is -1 as well, but `taken_` is set,
    // so a repeated call ends here without a second heal.
    if (!taken_) takenBy_ = hero;
    taken_ = true;
    return;
  }
  heal(hero);
  Pickuped();
}

void MedkitController::heal(Character& hero) const {
  HealthController* health = hero.healthController.get();
  if (health != nullptr && !health->death) health->UpHealth(healthAmount);
}

void MedkitController::Pickuped() {
  // Must run before `kind_` is cleared, since the kind tells a real pick-up from a kit that was
  // already gone.
  if (kind_ >= 0) recordTaken();
  taken_ = true;
  kind_ = -1;
  world().destroy(gameObject());
}

}  // namespace skirmish
