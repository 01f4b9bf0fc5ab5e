/*
 * Ties the front end's component classes to the type names found in scene files, all through one
 * registration function.
 */
#include "frontend/frontend_components.h"

#include "frontend/ads_manager.h"
#include "frontend/hero_shop.h"
#include "frontend/hero_shop_controller.h"
#include "frontend/home_manager.h"
#include "frontend/home_rpc_functions.h"
#include "frontend/load_bar_controller.h"
#include "frontend/lobby_main_panel.h"
#include "frontend/login_manager.h"
#include "frontend/run_state.h"
#include "frontend/shop_manager.h"

namespace skirmish {

void registerFrontendComponents(ComponentRegistry& registry) {
  registry.add<AdsManager>("AdsManager");
  // The string is what scene files hold, so it stays fixed even when the class is named
  // differently: RunState is found there as "GameManagerAll".
  registry.add<RunState>("GameManagerAll");
  registry.add<HeroShop>("HeroShop");
  registry.add<HeroShopController>("HeroShopController");
  registry.add<HomeManager>("HomeManager");
  registry.add<HomeRPCFunctions>("HomeRPCFunctions");
  registry.add<LoadBarController>("LoadBarController");
  registry.add<LobbyMainPanel>("LobbyMainPanel");
  registry.add<LoginManager>("LoginManager");
  registry.add<ShopManager>("ShopManager");
}

}  // namespace skirmish
