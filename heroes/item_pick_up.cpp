/*
 * Empties and hides a pick-up ring, at once through Defaul, or through the check that StartCheck
 * starts if `pickuping` is still set two seconds later.
 */
#include "heroes/item_pick_up.h"

#include "platform/ui.h"

namespace skirmish {

void ItemPickUp::configure(ConfigReader& config) {
  Component::configure(config);
  config.component("cicleFill", cicleFill);
  config.object("cicle", cicle);
}

void ItemPickUp::Defaul() {
  pickuping = false;
  if (ui::Image* fill = cicleFill.get()) fill->setFillAmount(0.0f);
  if (GameObject* ring = cicle.get()) ring->setActive(false);
}

void ItemPickUp::StartCheck() { startRoutine(CheckAfterWait()); }

Routine ItemPickUp::CheckAfterWait() {
  co_await Seconds(kCheckSeconds);
  if (pickuping) Defaul();
}

}  // namespace skirmish
