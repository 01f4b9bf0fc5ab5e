/*
 * Binds the Engineer, his sentry and the sentry's health to registry names, two of which differ
 * from their class names.
 */
#include "heroes/classes/class_components.h"
#include "heroes/classes/engineer_controller.h"
#include "heroes/classes/sentry.h"
#include "heroes/classes/sentry_health.h"

namespace skirmish {

void registerEngineerClasses(ComponentRegistry& registry) {
  registry.add<EngineerController>("EngineerController");
  registry.add<Sentry>("EngineerTurretController");
  registry.add<SentryHealth>("TurretHealthController");
}

}  // namespace skirmish
