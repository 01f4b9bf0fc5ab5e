#pragma once
// A medkit on a medkit place. Every client draws the same kind from the room's medkit
// seed (set by the master for the match) and the place's number, so all clients show the
// same medkits. A touch counts on the toucher's owning client, which heals its hero and
// tells the others (RPC_PickupMedkit on the hero), so the medkit goes everywhere and the
// hero is healed once on each client. The master also lists taken places in a room
// property, since the taker's buffered message leaves with him: a client joining later
// still knows which medkits are gone.

#include <array>
#include <vector>

#include "platform/engine.h"

namespace skirmish {

class Character;
class Collider;

class MedkitController : public Component {
 public:
  // The room property the master sets for the match; 0 means "not drawn yet".
  static constexpr std::string_view kSeedProperty = "medkitSeed";
  // The room property of taken places, written by the master: "3,7," and so on.
  static constexpr std::string_view kTakenProperty = "medkitsTaken";
  // Places are "Medkits/Medkit0" .. "Medkits/Medkit{kMaxPlaces - 1}".
  static constexpr int kMaxPlaces = 64;
  static MedkitController* atPlace(World& world, int place);

  void configure(ConfigReader& config) override;
  void start() override;
  void update() override;
  void onTriggerEnter(Collider& other) override;
  void onTriggerStay(Collider& other) override;

  // The hero takes this medkit on this client: health up by `healthAmount` (unless dead),
  // then the medkit goes. Applied as soon as the kind is known.
  void TakenBy(Character& hero);
  void Pickuped();

  int place() const { return place_; }
  // -1 until drawn.
  int kind() const { return kind_; }

  float healthAmount = 0.0f;
  Ref<GameObject> visualObj;
  std::vector<Ref<GameObject>> medkit;  // one model per kind

 private:
  Routine WaitForSeed();
  void draw(int roll);
  void touch(Collider& other);
  void heal(Character& hero) const;
  bool takenInRoom() const;
  void recordTaken() const;

  std::array<float, 3> healthAmounts_{25.0f, 50.0f, 100.0f};
  float speedRotate_ = 180.0f;
  int place_ = -1;
  int kind_ = -1;
  bool taken_ = false;
  Ref<Character> takenBy_;  // taken before the kind was known
};

}  // namespace skirmish
