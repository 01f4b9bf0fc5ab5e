#pragma once
// The coin panel at the end of a match: it shows the coins this player earned, counts
// them up, and pays them once. The collect button pays; so do the go-home button and the
// quit dialog when the player leaves without collecting, so ending a match always pays
// and never pays twice. Nothing is paid before this client's match has ended, nor in the
// arena test mode.

#include <string>

#include "platform/engine.h"
#include "platform/ui.h"

namespace skirmish {

class CoinEndGame : public Component {
 public:
  static CoinEndGame* instan(World& world) { return world.singleton<CoinEndGame>(); }

  void configure(ConfigReader& config) override;
  void awake() override;
  // Each arena is a new match: its payment gets a token of its own.
  void start() override;
  void onDestroy() override;
  // The collect button: "_GetCoin".
  bool invokeMethod(std::string_view method) override;

  // After the results: an interstitial for ad modes 1 and 3, then (1 s later, 5 s in
  // mode 4, in game time, so an ad that stops time holds it) ShowCoin.
  void CoinEndGameActive();
  // Prices the match when it ends on this client: the local hero may be gone by the time
  // the panel shows (leaving the room takes it), and its coins with it. Once only.
  void PriceMatch();
  // Prices the match unless priced, shows the panel and starts the count-up.
  void ShowCoin();
  // The collect button: hides the panel, leaves the room, pays.
  void _GetCoin();
  // Pays the match's coins unless paid already, the match still runs on this client, or
  // the arena is a test arena; prices it first if nothing has.
  void PayPending();
  // The count-up on the panel, from the number `txtCoin` shows (text that is no number
  // reads 0) to `coinRecevie` truncated, in tenths of the distance every 0.1 s.
  Routine CoinPlus();

  // What this player earned: in mode 4 400 for the winning side and 200 for the other,
  // else the roster's coins of the local player (50 without a record).
  float coinsDue() const;
  bool paid() const { return paid_; }

  Ref<ui::Text> txtCoin;
  float coinRecevie = 0.0f;
  Ref<GameObject> coinPanel;

 private:
  Routine WaitShowCoin(float seconds);
  void showCoinText(int value);

  bool priced_ = false;
  bool paid_ = false;
};

// The whole number a coin text shows; 0 for text that is no number.
int parseCoinText(const std::string& text);

}  // namespace skirmish
