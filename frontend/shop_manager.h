#pragma once
// The shop's part in the home scene that the home screen needs: the class list of hero
// cards, the hero shown and saved, the item shop's panel with the turntable's move, and
// the panels a purchase chain ends in. Item cards, the cart and the confirm dialog grow here.
//
// Settings: {"type": "ShopManager", "heroShops": [card paths by hero id], "classesPanel",
// "shopPanel", "buyPanel", "notEnoughPanel", "hidePanel", "coinBtn"}.

#include <string_view>
#include <vector>

#include "frontend/economy_hooks.h"
#include "frontend/hero_shop.h"
#include "platform/engine.h"

namespace skirmish {

class ShopManager final : public ShopHooks {
 public:
  static ShopManager* instan(World& world) { return world.singleton<ShopManager>(); }

  void configure(ConfigReader& config) override;
  void awake() override;
  void onDestroy() override;
  bool invokeMethod(std::string_view method) override;

  // Shows the hero of that card on the turntable and closes the class list.
  void Show(HeroShop& heroShop);
  // The card of a hero id; null for an id without a card.
  HeroShop* heroShop(int id) const;
  HeroShop* heroShopShow() const { return heroShopShow_.get(); }

  void OpenClassesPanel();
  void CloseClassesPanel();
  // Saves the shown hero with its equipment and closes the class list.
  void _Select();
  void _OpenShop();
  void _CloseShop();
  void _CancelNotEnough();

  void BuySuccess() override;
  void purchaseFailed() override;

  std::vector<Ref<HeroShop>> heroShops;
  Ref<GameObject> classesPanel;
  Ref<GameObject> shopPanel;
  Ref<GameObject> buyPanel;
  Ref<GameObject> notEnoughPanel;
  Ref<GameObject> hidePanel;
  Ref<GameObject> coinBtn;

 private:
  static void show(const Ref<GameObject>& object, bool shown);

  Ref<HeroShop> heroShopShow_;
};

}  // namespace skirmish
