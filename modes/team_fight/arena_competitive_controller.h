#pragma once
// The rules of the team-fight arenas: the shared match rules alone, the board decided by
// the team scores.

#include "match/mode_hooks.h"

namespace skirmish {

class ArenaCompetitiveController : public ModeHooks {};

}  // namespace skirmish
