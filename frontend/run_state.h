#pragma once
// The persistent manager of a run: the signed-in player, the remote configuration, the
// bot nickname list and the set-up of the next match that the home screen and the lobby
// prepare for the arena. It survives every scene load; a second instance made by a later
// load replaces the older one.

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/types.h"
#include "platform/backend/backend_error.h"
#include "platform/backend/protocol.h"
#include "platform/engine.h"

namespace skirmish {

// The player property the room lobby keeps for each player's side: 0, 1, or 3 for no
// preference (`User::team`).
inline constexpr std::string_view kPlayerTeamProperty = "PlayerTeam";

enum class CompletionKind : int;

class RunState : public Component {
 public:
  struct User {
    std::string userID;
    std::string username = "Loading...";
    int coin = 0;
    int diamond = 0;
    int character_use = 0;
    std::string helmet;
    std::string misc;
    std::array<int, 5> matchs{};
    int day_last = 0;
    std::vector<ItemInstance> userItems;
    int team = kTeamAny;
  };

  // How a daily reward request ended, for the caller that decides what to remember.
  enum class DailyGrant { Granted, AlreadyClaimed, Guarded, Failed };
  // Where the coins of this match stand.
  enum class MatchPayment {
    None,     // nothing asked
    Pending,  // asked, not answered yet (retries included)
    Paid,     // the backend applied it (or had applied it: a retried token)
    Failed,   // refused, or no answer after the last retry; logged
  };

  static RunState* instan(World& world) { return world.singleton<RunState>(); }

  void configure(ConfigReader& config) override;
  void awake() override;
  void update() override;

  // Reads the remote configuration in its fixed key order; a missing key or a value that
  // does not parse ends the reading there, later keys keep their values. "QC" above 3, a
  // match time of 0 or less and "max_player" outside 1..10 count as not parsing. Returns
  // how many keys were taken.
  int applyRemoteConfig(const std::map<std::string, std::string>& title);
  // What the ad mode `QC` (0..3) plays: the home screen's video button (1 and 2), and
  // interstitials after a match and on quitting one (1 and 3).
  static bool showsVideoButton(int adMode) { return adMode == 1 || adMode == 2; }
  static bool playsInterstitials(int adMode) { return adMode == 1 || adMode == 3; }
  // Asks the backend for the remote configuration and applies it.
  void requestRemoteConfig();
  // Takes the player data into `user`: "character_use" (0..8, else 0), "day_last" (else 0:
  // never), "match_list" (its first five "-" parts, a missing or non-numeric one 0),
  // "helmet_last", "misc_last". Returns false when "match_list" or "helmet_last" is
  // missing: the account needs the repair write (`repairPlayerData`).
  bool readPlayerData(const std::map<std::string, std::string>& data);
  void repairPlayerData();

  // --- player data writes
  // Sets the hero and writes it with the worn helmet and miscellaneous item.
  void SetCharacterLastUse(int id);
  // Gets the server time; on a new day of the year grants the daily diamonds and, once the
  // backend granted them or says they were claimed today, writes "day_last".
  void checkDailyReward();

  // --- economy. Replies arrive in later frames; errors are logged.
  // The catalogue into `allItems` (sorted), then tells the login scene it arrived.
  void GetCatalogs();
  // The inventory and both balances.
  void GetUserInventory();
  // Coins for the match: sent with this match's token (`beginMatch`), so a retry after an
  // Unavailable answer (2 s later), a RateLimited one (after the backend's interval) or
  // no answer within kMatchReplySeconds is paid once; at most kMatchPayRetries retries,
  // other refusals are not retried. Retries wait in real seconds, and go on after the
  // next match began.
  void AddCoinForMatch(int coinNumber);
  // Draws the token of a new match, whose payment is None until AddCoinForMatch;
  // AddCoinForMatch draws one when none was drawn.
  void beginMatch();
  const std::string& matchToken() const { return matchToken_; }
  MatchPayment matchPayment() const { return matchPayment_; }
  // Diamonds for a finished rewarded video, ignored within 2 s of the previous diamond grant.
  void AddDiamondReward();
  // The daily diamonds, ignored within 5 s of the previous diamond grant. `done` hears how
  // it ended.
  void AddDiamonDaily(std::function<void(DailyGrant)> done = {});
  // No grant reason of the backend fits an arbitrary grant: this logs and sends nothing.
  void AddVirtualCurrency(int amount, const std::string& VC);
  // Buys the items one after the other at their prices in `VC`. Refused (logged, nothing
  // sent) when the lists differ in length or are empty, or while another chain runs. A
  // chain that stops at a refusal keeps what it bought and refreshes the inventory.
  void PurchaseItemToUser(const std::vector<std::string>& itemId, const std::vector<int>& price, const std::string& VC);
  bool purchaseRunning() const { return purchaseRunning_; }
  // The completion panel's title of AddVirtualCurrency ("Receive 1 CO", "Receive 5 DMs").
  static std::string virtualCurrencyTitle(int amount, const std::string& VC);

  static constexpr int kMatchPayRetries = 3;
  static constexpr float kMatchReplySeconds = 10.0f;

  std::string version;
  User user;
  bool testArena = false;
  std::uint16_t diamondPerAds = 0;
  std::uint16_t diamondDaily = 0;
  std::uint16_t maxCoinPerMatch = 0;
  std::uint16_t giveTaunt = 0;
  std::uint16_t QC = 0;
  std::vector<int> matchTime;  // seconds per game mode; at least 5 entries
  std::vector<std::string> names;
  double timeAddDiamond = -5.0;
  int maxPlayer = 10;
  std::string inviteLink;
  std::vector<CatalogueItem> allItems;
  bool showedPanelQC = false;
  bool autoMatching = false;
  std::vector<int> roomActors;
  std::vector<int> roomPlayer;
  int numberImposter = 1;
  std::string donateLink;
  int indexItemBuy = 0;
  // Sign-in state read after the login scene is gone: the player is new (cleared once a
  // profile with a display name is read), and an account was created in this run.
  bool fistTime = false;
  bool logined = false;

 private:
  bool diamondGuardPasses(double guardSeconds);
  void grantDiamonds(GrantReason reason, std::uint16_t amount, std::function<void(DailyGrant)> done);
  void openCompletion(const std::string& title, CompletionKind kind);
  // One AddCoinForMatch call's requests, shared by its callbacks and retries.
  struct MatchPay {
    std::string token;
    int coins = 0;
    int sends = 0;          // numbers the sends: an answer to an older one comes late
    bool answered = false;  // the last send's answer (or its time-out) came
    bool settled = false;   // paid or given up: nothing more is sent
  };
  using MatchPayRef = std::shared_ptr<MatchPay>;
  void sendMatchCoins(const MatchPayRef& pay, int attempt);
  void matchCoinsRefused(const MatchPayRef& pay, int attempt, const BackendError& e);
  // Another attempt after `seconds`, or Failed when the retries are spent.
  void retryMatchCoins(const MatchPayRef& pay, int attempt, float seconds);
  void settleMatchCoins(const MatchPayRef& pay, MatchPayment outcome);
  Routine sendMatchCoinsAfter(MatchPayRef pay, int attempt, float seconds);
  Routine awaitMatchReply(MatchPayRef pay, int attempt, int send);
  void purchaseNext(std::vector<std::string> itemId, std::vector<int> price, std::string VC);
  void purchaseStopped();
  void writeDailyDay(int day);
  void loadDefaults();

  std::string matchToken_;
  MatchPayment matchPayment_ = MatchPayment::None;
  // This match's payment; an earlier match's still pending goes on to its end unseen.
  MatchPayRef matchPay_;
  bool purchaseRunning_ = false;
  int lastScene_ = -1;
};

}  // namespace skirmish
