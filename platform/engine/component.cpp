/*
 * Keeps a component's own flag and hands its enable changes and routines to the world.
 */
#include "platform/engine/component.h"

#include "platform/engine/assets.h"
#include "platform/engine/game_object.h"
#include "platform/engine/world.h"

namespace skirmish {

Transform& Component::transform() const { return owner_->transform(); }

void Component::setEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  if (owner_ != nullptr) world().componentEnabledChanged(*this);  // not attached yet: a setting
}

bool Component::isActiveAndEnabled() const {
  // The owner is tested before it is read, so an unattached component answers false.
  return enabled_ && owner_ != nullptr && owner_->activeInHierarchy() && !destroyRequested();
}

RoutineHandle Component::startRoutine(Routine routine) { return world().startRoutine(*this, std::move(routine)); }

void Component::stopRoutine(RoutineHandle handle) { world().stopRoutine(handle); }

void Component::stopAllRoutines() { world().stopRoutinesOf(*this); }

void Component::configure(ConfigReader& config) {
  // Every component file entry may set "enabled".
  config.get("enabled", enabled_);
}

}  // namespace skirmish
