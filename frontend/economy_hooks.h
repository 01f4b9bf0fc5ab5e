#pragma once
// What the economy of RunState tells the screens: the home screen's completion panel and
// the shop's panels. The screens derive from these and claim themselves as the world's
// singletons; with neither loaded (the login scene, an arena, a test) the notices only go
// to the log.

#include <string_view>

#include "platform/engine.h"

namespace skirmish {

// Kinds of the completion panel: what was received or bought with.
enum class CompletionKind : int { Coins = 0, Diamonds = 1, DailyReward = 3 };

// The home screen's completion panel.
class CompletionPanelHooks : public Component {
 public:
  static CompletionPanelHooks* of(World& world) { return world.singleton<CompletionPanelHooks>(); }
  virtual void openCompletion(std::string_view title, CompletionKind kind) = 0;
};

// The shop's side of a purchase chain.
class ShopHooks : public Component {
 public:
  static ShopHooks* of(World& world) { return world.singleton<ShopHooks>(); }
  // Every item of the chain was bought: the shop marks them and hides its buy panel.
  virtual void BuySuccess() = 0;
  // The chain stopped at a refusal: the shop hides its blocking overlay (`hidePanel`).
  virtual void purchaseFailed() = 0;
};

}  // namespace skirmish
