// Spawning of the local hero, the bots and the robots. The hero record and the bot
// controllers they need come with the heroes; until then an arena runs without heroes.
#include "match/arena_manager.h"

namespace skirmish {

void ArenaManager::SpawnPlayer() { world().log().debug("hero spawning is not built yet"); }

void ArenaManager::SpawnBot() { world().log().debug("bot spawning is not built yet"); }

void ArenaManager::SpawnMachine() { world().log().debug("robot spawning is not built yet"); }

}  // namespace skirmish
