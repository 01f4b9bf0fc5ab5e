/*
 * Switches the home screen's panels between the class list, the item shop and the end of a
 * purchase. Picking a hero card previews it through HomeManager and keeps a reference to it;
 * saving happens only when _Select hands that card's id to RunState. UI actions arrive by name in
 * invokeMethod, while purchase results come in through the ShopHooks overrides.
 */
#include "frontend/shop_manager.h"

#include "frontend/home_manager.h"
#include "frontend/run_state.h"

namespace skirmish {

void ShopManager::configure(ConfigReader& config) {
  Component::configure(config);
  config.components("heroShops", heroShops);
  config.object("classesPanel", classesPanel);
  config.object("shopPanel", shopPanel);
  config.object("buyPanel", buyPanel);
  config.object("notEnoughPanel", notEnoughPanel);
  config.object("hidePanel", hidePanel);
  config.object("coinBtn", coinBtn);
}

void ShopManager::awake() {
  world().claimSingleton(*this, SingletonPolicy::ReplaceOlder);
  // Registered a second time under the base type, so code that knows only ShopHooks finds this
  // instance; onDestroy releases both registrations.
  world().claimSingleton<ShopHooks>(*this, SingletonPolicy::ReplaceOlder);
}

void ShopManager::onDestroy() {
  world().releaseSingleton(*this);
  world().releaseSingleton<ShopHooks>(*this);
}

bool ShopManager::invokeMethod(std::string_view m) {
  // The comma runs the void handler first, then yields true; an unknown name falls through to
  // false.
  if (m == "OpenClassesPanel") return OpenClassesPanel(), true;
  if (m == "CloseClassesPanel") return CloseClassesPanel(), true;
  if (m == "_Select") return _Select(), true;
  if (m == "_OpenShop") return _OpenShop(), true;
  if (m == "_CloseShop") return _CloseShop(), true;
  if (m == "_CancelNotEnough") return _CancelNotEnough(), true;
  return false;
}

HeroShop* ShopManager::heroShop(int id) const {
  for (const Ref<HeroShop>& card : heroShops) {
    // Matches the card's own id, not its position in the list; empty references are skipped and
    // the first of duplicate ids wins.
    if (HeroShop* c = card.get(); c != nullptr && c->id == id) return c;
  }
  return nullptr;
}

void ShopManager::Show(HeroShop& heroShop) {
  show(coinBtn, true);
  heroShopShow_ = Ref<HeroShop>(heroShop);
  if (HomeManager* home = HomeManager::instan(world())) home->Show(heroShop.id);
  CloseClassesPanel();
}

void ShopManager::OpenClassesPanel() {
  GameObject* panel = classesPanel.get();
  if (panel == nullptr) return;
  // A second call acts as a toggle, closing the list before any lock or hidePanel is touched.
  if (panel->activeSelf()) return CloseClassesPanel();
  // Every hero is free.
  for (const Ref<HeroShop>& card : heroShops) {
    if (const HeroShop* c = card.get()) show(c->lockPanel, false);
  }
  show(hidePanel, false);
  panel->setActive(true);
}

void ShopManager::CloseClassesPanel() { show(classesPanel, false); }

void ShopManager::_Select() {
  RunState* gm = RunState::instan(world());
  // With no card shown yet, nothing is saved, but the list still closes.
  if (gm != nullptr && heroShopShow_.get() != nullptr) gm->SetCharacterLastUse(heroShopShow_.get()->id);
  CloseClassesPanel();
}

void ShopManager::_OpenShop() {
  GameObject* panel = shopPanel.get();
  if (panel != nullptr && panel->activeSelf()) return _CloseShop();
  if (HomeManager* home = HomeManager::instan(world())) home->OpenShopMove();
  show(shopPanel, true);
}

void ShopManager::_CloseShop() {
  show(buyPanel, false);
  if (HomeManager* home = HomeManager::instan(world())) home->CLoseSopMove();
  show(shopPanel, false);
}

void ShopManager::_CancelNotEnough() {
  show(notEnoughPanel, false);
  show(hidePanel, false);
}

void ShopManager::BuySuccess() {
  show(hidePanel, false);
  show(buyPanel, false);
}

// Leaves buyPanel as it is, unlike BuySuccess, which closes it too.
void ShopManager::purchaseFailed() { show(hidePanel, false); }

void ShopManager::show(const Ref<GameObject>& object, bool shown) {
  if (GameObject* o = object.get()) o->setActive(shown);
}

}  // namespace skirmish
