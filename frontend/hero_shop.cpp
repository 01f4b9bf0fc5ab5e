/*
 * Reads a hero card's settings and turns its button's call into a selection that is passed on to
 * ShopManager.
 */
#include "frontend/hero_shop.h"

#include "frontend/run_state.h"
#include "frontend/shop_manager.h"

namespace skirmish {

void HeroShop::configure(ConfigReader& config) {
  Component::configure(config);
  config.get("id", id);
  config.get("nameHero", nameHero);
  config.require("heroPrefap", heroPrefap);
  config.object("lockPanel", lockPanel);
}

bool HeroShop::invokeMethod(std::string_view method) {
  if (method == "Select") return Select(), true;
  return false;
}

void HeroShop::Select() {
  // The equipment is cleared before Show runs, so both slots are already empty when the shop is
  // called.
  if (RunState* gm = RunState::instan(world())) {
    gm->user.helmet.clear();
    gm->user.misc.clear();
  }
  if (ShopManager* shop = ShopManager::instan(world())) shop->Show(*this);
}

}  // namespace skirmish
