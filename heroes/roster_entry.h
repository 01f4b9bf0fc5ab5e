#pragma once
// A hero's place on the match roster, readable after the hero is gone.

#include <cstdint>
#include <string>

#include "common/types.h"
#include "heroes/character.h"
#include "platform/engine.h"

namespace skirmish {

// One roster place. While the hero lives it reads through to it; once the hero's object is
// gone (its owner left) the identity kept for it stays readable and `gone()` says so. The
// identity is kept at admission and again when the hero gets its scoreboard position, so
// the reads, which hit paths make every physics step, copy nothing.
class RosterEntry {
 public:
  explicit RosterEntry(Character& character);

  Character* character() const { return ref_.get(); }
  bool gone() const { return ref_.destroyed(); }
  PlayerId playerID() const { return read(&Character::playerID, &Identity::playerID); }
  Team team() const { return read(&Character::team, &Identity::team); }
  int indexInGui() const { return read(&Character::indexInGui, &Identity::indexInGui); }
  const std::string& characterName() const { return read(&Character::characterName, &Identity::characterName); }
  const std::string& heroName() const { return read(&Character::heroName, &Identity::heroName); }
  bool isROBOT() const { return read(&Character::isROBOT, &Identity::isROBOT); }
  // The kind of damage the hero deals (a departed killer's death type).
  std::uint16_t damageType() const { return read(&Character::damageType, &Identity::damageType); }
  // Takes the live hero's identity as the one kept for after it goes.
  void keep();

 private:
  struct Identity {
    PlayerId playerID = kNoPlayer;
    Team team = kTeamRed;
    int indexInGui = -1;
    std::string characterName;
    std::string heroName;
    bool isROBOT = false;
    std::uint16_t damageType = 0;
  };
  template <class T>
  const T& read(T Character::*live, T Identity::*kept) const {
    const Character* c = ref_.get();
    return c != nullptr ? c->*live : kept_.*kept;
  }

  Ref<Character> ref_;
  Identity kept_;
};

}  // namespace skirmish
