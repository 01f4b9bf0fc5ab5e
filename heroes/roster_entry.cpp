/*
 * Copies a living hero's identity fields, and leaves the last copy untouched once the hero is
 * gone.
 */
#include "heroes/roster_entry.h"

namespace skirmish {

RosterEntry::RosterEntry(Character& character) : ref_(character) { keep(); }

void RosterEntry::keep() {
  if (const Character* c = ref_.get()) {
    kept_ = Identity{c->playerID, c->team, c->indexInGui, c->characterName, c->heroName, c->isROBOT, c->damageType};
  }
}

}  // namespace skirmish
