#pragma once
// The engine layer: worlds, objects, transforms, components, routines, scenes, templates.
// Game code reaches the engine only through this header and its siblings in platform/.

#include "common/routine.h"
#include "platform/engine/assets.h"
#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/engine/object.h"
#include "platform/engine/time.h"
#include "platform/engine/transform.h"
#include "platform/engine/world.h"
