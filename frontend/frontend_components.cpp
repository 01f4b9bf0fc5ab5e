#include "frontend/frontend_components.h"

#include "frontend/ads_manager.h"
#include "frontend/load_bar_controller.h"
#include "frontend/login_manager.h"
#include "frontend/run_state.h"

namespace skirmish {

void registerFrontendComponents(ComponentRegistry& registry) {
  registry.add<AdsManager>("AdsManager");
  registry.add<RunState>("GameManagerAll");
  registry.add<LoadBarController>("LoadBarController");
  registry.add<LoginManager>("LoginManager");
}

}  // namespace skirmish
