/*
 * Holds what outlives a scene (settings, the player's data, the item catalogue, payments under
 * way) and exchanges it with the backend through callBackend, whose replies write into the same
 * fields. Settings come first from a local file and later from the backend, both through
 * applyRemoteConfig. Match coins run as a small retry machine around one shared MatchPay:
 * sendMatchCoins asks, a refusal or a timeout may lead to retryMatchCoins, and settleMatchCoins
 * records the end. Diamond grants share one time guard, and purchases run one item after another
 * under purchaseRunning_.
 */
#include "frontend/run_state.h"

#include <algorithm>
#include <chrono>
#include <limits>

#include "frontend/backend_call.h"
#include "frontend/economy_hooks.h"
#include "frontend/login_manager.h"
#include "platform/backend/secure_random.h"
#include "platform/backend/seed_data.h"
#include "platform/backend/validation.h"

namespace skirmish {

namespace {

using Title = std::map<std::string, std::string>;

constexpr int kMaxAdMode = 3;
constexpr double kVideoGuardSeconds = 2.0;
constexpr double kDailyGuardSeconds = 5.0;
constexpr float kUnavailableRetrySeconds = 2.0f;

const std::string* valueOf(const Title& map, std::string_view key) {
  auto it = map.find(std::string(key));
  return it == map.end() ? nullptr : &it->second;
}

// out changes only on success, so a missing, malformed or too large value leaves the previous
// setting in place. With max 3, "3" is taken and "4" is refused.
bool readU16(const Title& title, std::string_view key, std::uint16_t& out, std::uint16_t max = 0xFFFF) {
  const std::string* text = valueOf(title, key);
  const auto v = text ? parseUnsigned16(*text) : std::nullopt;
  if (!v || *v > max) return false;
  out = *v;
  return true;
}

bool readInt(const Title& title, std::string_view key, int& out, int min, int max) {
  const std::string* text = valueOf(title, key);
  const auto v = text ? parseInteger(*text) : std::nullopt;
  if (!v || *v < min || *v > max) return false;
  out = static_cast<int>(*v);
  return true;
}

bool readText(const Title& title, std::string_view key, std::string& out) {
  const std::string* text = valueOf(title, key);
  if (text == nullptr) return false;
  out = *text;
  return true;
}

int intOr(const std::string* text, int fallback, int min, int max) {
  const auto v = text ? parseInteger(*text) : std::nullopt;
  return v && *v >= min && *v <= max ? static_cast<int>(*v) : fallback;
}

// The day of the year (1..366) of a UTC instant.
int dayOfYear(BackendTime t) {
  using namespace std::chrono;
  // floor drops the time of day, and the + 1 below makes the count start at one: 1 January gives 0
  // + 1 = 1, 1 February gives 31 + 1 = 32.
  const auto days = floor<std::chrono::days>(t);
  const year_month_day ymd{days};
  return static_cast<int>((days - sys_days{ymd.year() / January / 1}).count()) + 1;
}

// A currency missing from the reply yields the fallback, which GetUserInventory sets to the
// balance already held.
int balanceOf(const std::map<std::string, std::int64_t>& balances, std::string_view currency, int fallback) {
  auto it = balances.find(std::string(currency));
  return it == balances.end() ? fallback : static_cast<int>(it->second);
}

}  // namespace

void RunState::configure(ConfigReader& config) {
  Component::configure(config);
  config.get("testArena", testArena);
  config.get("matchTime", matchTime);
  config.get("maxPlayer", maxPlayer);
  config.get("inviteLink", inviteLink);
  config.get("donateLink", donateLink);
}

void RunState::awake() {
  world().claimSingleton(*this, SingletonPolicy::ReplaceOlder);
  gameObject().dontDestroyOnLoad();
  version = world().appVersion();
  // Five seconds before zero, so that a daily grant asked for at game time 0 passes its guard: 0 -
  // (-5) = 5 is not below 5.
  timeAddDiamond = -5.0;
  // The test times below write indexes 0 to 4, so at least five entries must exist; a shorter
  // configured list is replaced by eight zeros.
  if (matchTime.size() < 5) matchTime.assign(8, 0);
  loadDefaults();
  // Applied after loadDefaults so that the test values win over those from the file.
  if (testArena) {
    maxCoinPerMatch = 200;
    user.character_use = 5;
    const std::array<int, 5> times{150, 300, 300, 300, 300};
    for (std::size_t i = 0; i < times.size(); ++i) matchTime[i] = times[i];
  }
}

void RunState::update() {
  // An interstitial stops game time until its finish; the home screen never starts stopped,
  // whatever became of the ad.
  const int scene = world().sceneIndex();
  // The reset runs only in the first update after a scene change, so a pause begun later inside
  // the home scene is left alone.
  if (scene == lastScene_) return;
  lastScene_ = scene;
  if (scene == kHomeScene) world().setTimeScale(1.0f);
}

void RunState::loadDefaults() {
  // The values a run plays with until the backend's configuration arrives.
  const auto folder = world().assets().root() / "config";
  if (auto title = loadTitleDataFile(folder / "title_data.json")) {
    applyRemoteConfig(title.value());
  } else {
    world().log().error("default remote configuration: {}", title.error());
  }
  if (auto file = world().assets().file("config/bot_names.json");
      file && file.value()->contains("names") && (*file.value())["names"].is_array()) {
    names.clear();
    for (const auto& n : (*file.value())["names"]) {
      if (n.is_string()) names.push_back(n.get<std::string>());
    }
  } else {
    world().log().error("bot nickname list missing: config/bot_names.json");
  }
}

// ---------------------------------------------------------------- configuration

int RunState::applyRemoteConfig(const Title& title) {
  using namespace title_keys;
  // Settings are read in a fixed order and the first bad one ends the reading. Earlier ones stay
  // applied, later ones keep their old values, and the result counts those taken: if the second
  // key is missing, only diamondPerAds is updated and 1 is returned.
  int taken = 0;
  if (matchTime.size() < 5) matchTime.resize(8, 0);
  if (!readU16(title, kDiamondPerAds, diamondPerAds)) return taken;
  ++taken;
  if (!readU16(title, kDiamondsDaily, diamondDaily)) return taken;
  ++taken;
  if (!readU16(title, kMaxCoinPerMatch, maxCoinPerMatch)) return taken;
  ++taken;
  std::string showQC;
  if (!readText(title, kShowQC, showQC)) return taken;
  // The flag is the reverse of the text: "1" gives false, any other text gives true.
  showedPanelQC = showQC != "1";
  ++taken;
  if (!readU16(title, kGiveTaunt, giveTaunt)) return taken;
  ++taken;
  if (!readText(title, kDonateLink, donateLink)) return taken;
  ++taken;
  if (!readU16(title, kAdMode, QC, kMaxAdMode)) return taken;
  ++taken;
  for (int mode = 0; mode < kModeCount; ++mode) {
    // Mode 0 uses the bare key and the others add a suffix, so mode 2 reads the key followed by
    // "_2".
    const std::string key = mode == 0 ? std::string(kMatchTime) : std::string(kMatchTime) + "_" + std::to_string(mode);
    if (!readInt(title, key, matchTime[static_cast<std::size_t>(mode)], 1, std::numeric_limits<int>::max())) {
      return taken;
    }
    ++taken;
  }
  if (!readInt(title, kMaxPlayer, maxPlayer, 1, kMaxRoomPlayers)) return taken;
  ++taken;
  if (!readText(title, kInviteLink, inviteLink)) return taken;
  return ++taken;
}

void RunState::requestRemoteConfig() {
  callBackend(*this, "remote configuration", GetTitleDataRequest{},
              [](RunState& self, const GetTitleDataReply& r) { self.applyRemoteConfig(r.data); });
}

// ---------------------------------------------------------------- player data

bool RunState::readPlayerData(const Title& data) {
  user.character_use = intOr(valueOf(data, "character_use"), 0, 0, kHeroCount - 1);
  // Days of the year start at 1, so 0 means never.
  user.day_last = intOr(valueOf(data, "day_last"), 0, 0, 366);
  const std::string* matchList = valueOf(data, "match_list");
  const std::string* helmet = valueOf(data, "helmet_last");
  const std::string* misc = valueOf(data, "misc_last");
  user.misc = misc ? *misc : std::string();
  // Hero, day and misc are already taken at this point; matchs and helmet keep their old values
  // until the write of repairPlayerData succeeds.
  if (matchList == nullptr || helmet == nullptr) return false;
  user.helmet = *helmet;
  user.matchs.fill(0);
  std::string_view rest = *matchList;
  // Splits the text at each '-': "3-5" gives 3 and 5, and the remaining entries stay 0 from the
  // fill. Pieces beyond the array's size are ignored, and a piece that does not parse counts as 0.
  for (std::size_t i = 0; i < user.matchs.size() && !rest.empty(); ++i) {
    const std::size_t cut = std::min(rest.find('-'), rest.size());
    const std::string part(rest.substr(0, cut));
    user.matchs[i] = intOr(&part, 0, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    rest = cut < rest.size() ? rest.substr(cut + 1) : std::string_view();
  }
  return true;
}

void RunState::repairPlayerData() {
  callBackend(*this, "repair player data", UpdatePlayerDataRequest{{{"match_list", "0-0-0-0-0"}, {"helmet_last", ""}}},
              [](RunState& self, const UpdatePlayerDataReply&) {
                self.user.matchs.fill(0);
                self.user.helmet.clear();
              });
}

void RunState::SetCharacterLastUse(int id) {
  user.character_use = id;
  UpdatePlayerDataRequest request{
      {{"character_use", std::to_string(id)}, {"helmet_last", user.helmet}, {"misc_last", user.misc}}};
  callBackend(*this, "hero last used", request, {});
}

void RunState::checkDailyReward() {
  callBackend(*this, "server time", GetServerTimeRequest{}, [](RunState& self, const GetServerTimeReply& r) {
    const int today = dayOfYear(r.time);
    // today is at least 1, so a day_last of 0 cannot match and the reward is asked for.
    if (today == self.user.day_last) return;
    // The day is remembered only once the backend counted it, so a
    // grant dropped by the guard or an error is tried again next time.
    self.AddDiamonDaily([ref = Ref<RunState>(self), today](DailyGrant outcome) {
      RunState* live = ref.get();
      if (live == nullptr) return;
      if (outcome == DailyGrant::Granted || outcome == DailyGrant::AlreadyClaimed) {
        live->writeDailyDay(today);
      }
    });
  });
}

void RunState::writeDailyDay(int day) {
  user.day_last = day;
  callBackend(*this, "daily reward day", UpdatePlayerDataRequest{{{"day_last", std::to_string(day)}}}, {});
}

// ---------------------------------------------------------------- economy

void RunState::GetCatalogs() {
  callBackend(*this, "catalogue", GetCatalogueRequest{}, [](RunState& self, const GetCatalogueReply& r) {
    self.allItems = r.items;
    std::sort(self.allItems.begin(), self.allItems.end(),
              [](const CatalogueItem& a, const CatalogueItem& b) { return a.itemId < b.itemId; });
    // This flag ends the wait in LoginManager::WaitLoadHomeScene, so it is set last, once allItems
    // is filled and sorted. Without a LoginManager the catalogue is simply kept.
    if (LoginManager* login = LoginManager::instan(self.world())) login->loadedCategory = true;
  });
}

void RunState::GetUserInventory() {
  callBackend(*this, "inventory", GetInventoryRequest{}, [](RunState& self, const GetInventoryReply& r) {
    self.user.userItems = r.items;
    self.user.coin = balanceOf(r.balances, kCoins, self.user.coin);
    self.user.diamond = balanceOf(r.balances, kDiamonds, self.user.diamond);
  });
}

void RunState::beginMatch() {
  // A fresh token marks a new match, and dropping matchPay_ keeps a late answer for the previous
  // match from changing matchPayment_.
  matchToken_ = randomHex(16);
  matchPayment_ = MatchPayment::None;
  matchPay_.reset();
}

void RunState::AddCoinForMatch(int coinNumber) {
  if (matchToken_.empty()) beginMatch();
  matchPay_ = std::make_shared<MatchPay>(MatchPay{.token = matchToken_, .coins = coinNumber});
  matchPayment_ = MatchPayment::Pending;
  sendMatchCoins(matchPay_, 0);
}

void RunState::sendMatchCoins(const MatchPayRef& pay, int attempt) {
  // The send number tells this attempt from later ones, so that an old refusal or timer cannot
  // start a second chain of retries.
  const int send = ++pay->sends;
  pay->answered = false;
  // Every attempt carries the same token, so any of them succeeding settles it.
  auto onPaid = [pay](RunState& self, const AddCurrencyReply& r) {
    // A success is taken whichever attempt it belongs to. The balance is the backend's total, so
    // taking it twice does not add the coins twice.
    self.user.coin = static_cast<int>(r.balance);
    self.settleMatchCoins(pay, MatchPayment::Paid);
  };
  auto onRefused = [pay, attempt, send](RunState& self, const BackendError& e) {
    // A refusal counts only as the first outcome of the latest send. Setting answered then also
    // makes the timer in awaitMatchReply end without a retry of its own.
    if (pay->settled || pay->answered || send != pay->sends) return;
    pay->answered = true;
    self.matchCoinsRefused(pay, attempt, e);
  };
  callBackend(*this, "match coins", AddCurrencyRequest{std::string(kCoins), pay->coins, GrantReason::Match, pay->token},
              onPaid, onRefused);
  startRoutine(awaitMatchReply(pay, attempt, send));
}

void RunState::matchCoinsRefused(const MatchPayRef& pay, int attempt, const BackendError& e) {
  if (e.code == BackendErrorCode::RateLimited) {
    // One second more than the grant interval, so that the retry falls after it rather than on its
    // edge.
    retryMatchCoins(pay, attempt, static_cast<float>(kMatchGrantInterval.count()) + 1.0f);
  } else if (e.code == BackendErrorCode::Unavailable) {
    retryMatchCoins(pay, attempt, kUnavailableRetrySeconds);
  } else {
    settleMatchCoins(pay, MatchPayment::Failed);
  }
}

void RunState::retryMatchCoins(const MatchPayRef& pay, int attempt, float seconds) {
  // attempt starts at 0 and is checked before the next send is scheduled, so one payment is sent
  // at most kMatchPayRetries + 1 times.
  if (attempt >= kMatchPayRetries) {
    world().log().warn("match coins: given up after {} retries", attempt);
    settleMatchCoins(pay, MatchPayment::Failed);
    return;
  }
  startRoutine(sendMatchCoinsAfter(pay, attempt + 1, seconds));
}

void RunState::settleMatchCoins(const MatchPayRef& pay, MatchPayment outcome) {
  // A success that comes after giving up still counts: the coins are there.
  if (pay->settled && outcome == MatchPayment::Failed) return;
  pay->settled = true;
  // A payment of an earlier match still settles itself, but only the current one shows in
  // matchPayment_.
  if (pay == matchPay_) matchPayment_ = outcome;
}

// Real seconds: an interstitial may hold game time at 0 meanwhile.
Routine RunState::sendMatchCoinsAfter(MatchPayRef pay, int attempt, float seconds) {
  // pay is a by-value parameter because the coroutine goes on after the caller's reference may be
  // gone.
  co_await RealSeconds(seconds);
  if (!pay->settled) sendMatchCoins(pay, attempt);
}

// A lost reply leaves the grant unknown: sending the same token again is safe.
Routine RunState::awaitMatchReply(MatchPayRef pay, int attempt, int send) {
  co_await RealSeconds(kMatchReplySeconds);
  if (pay->settled || pay->answered || send != pay->sends) co_return;
  pay->answered = true;
  world().log().warn("match coins: no answer in {} s", kMatchReplySeconds);
  retryMatchCoins(pay, attempt, 0.0f);
}

// Video and daily grants share timeAddDiamond, and only a pass updates it. After a video grant at
// 10 s, a daily claim at 14 s is refused (4 < 5) and one at 15 s passes.
bool RunState::diamondGuardPasses(double guardSeconds) {
  const double now = world().time().time;
  if (now - timeAddDiamond < guardSeconds) return false;
  timeAddDiamond = now;
  return true;
}

void RunState::AddDiamondReward() {
  if (!diamondGuardPasses(kVideoGuardSeconds)) return;
  grantDiamonds(GrantReason::VideoReward, diamondPerAds, {});
}

void RunState::AddDiamonDaily(std::function<void(DailyGrant)> done) {
  if (!diamondGuardPasses(kDailyGuardSeconds)) {
    if (done) done(DailyGrant::Guarded);
    return;
  }
  grantDiamonds(GrantReason::DailyReward, diamondDaily, std::move(done));
}

void RunState::grantDiamonds(GrantReason reason, std::uint16_t amount, std::function<void(DailyGrant)> done) {
  const bool daily = reason == GrantReason::DailyReward;
  AddCurrencyRequest request{std::string(kDiamonds), amount, reason, {}};
  callBackend(
      *this, daily ? "daily reward" : "video reward", request,
      [daily, amount, done](RunState& self, const AddCurrencyReply& r) {
        self.user.diamond = static_cast<int>(r.balance);
        const std::string count = std::to_string(amount) + " diamonds";
        self.openCompletion(daily ? "Daily reward " + count : "Receive " + count,
                            daily ? CompletionKind::DailyReward : CompletionKind::Diamonds);
        if (done) done(DailyGrant::Granted);
      },
      [done](RunState&, const BackendError& e) {
        // AlreadyClaimed is kept apart from Failed so that checkDailyReward can store the day for
        // the first and leave it open for the second.
        if (done) done(e.code == BackendErrorCode::AlreadyClaimed ? DailyGrant::AlreadyClaimed : DailyGrant::Failed);
      });
}

std::string RunState::virtualCurrencyTitle(int amount, const std::string& VC) {
  // Adds an "s" for amounts other than 1: with VC "Gem", 1 gives "Receive 1 Gem" and 5 gives
  // "Receive 5 Gems".
  return amount == 1 ? "Receive 1 " + VC : "Receive " + std::to_string(amount) + " " + VC + "s";
}

void RunState::AddVirtualCurrency(int amount, const std::string& VC) {
  // The backend pays currency only for a match, the daily reward or a video.
  world().log().warn("refused grant \"{}\": no backend grant reason fits an arbitrary grant",
                     virtualCurrencyTitle(amount, VC));
}

void RunState::openCompletion(const std::string& title, CompletionKind kind) {
  world().log().info("completion: {}", title);
  if (CompletionPanelHooks* panel = CompletionPanelHooks::of(world())) panel->openCompletion(title, kind);
}

void RunState::PurchaseItemToUser(const std::vector<std::string>& itemId, const std::vector<int>& price,
                                  const std::string& VC) {
  // purchaseNext reads both lists at the same index, starting at 0, so they must be equally long
  // and not empty.
  if (itemId.empty() || itemId.size() != price.size()) {
    world().log().error("purchase refused: {} items and {} prices", itemId.size(), price.size());
    return;
  }
  // indexItemBuy is shared by the whole run, so a second purchase would reset it under the first.
  if (purchaseRunning_) {
    world().log().error("purchase refused: another purchase is running");
    return;
  }
  purchaseRunning_ = true;
  indexItemBuy = 0;
  purchaseNext(itemId, price, VC);
}

// Buys one item per call. The reply handler calls it again for the next index, so an item is not
// asked for until the one before it is bought. indexItemBuy must be below itemId.size() on entry.
void RunState::purchaseNext(std::vector<std::string> itemId, std::vector<int> price, std::string VC) {
  const auto i = static_cast<std::size_t>(indexItemBuy);
  // Built before the lambda below takes the lists.
  const PurchaseItemRequest request{itemId[i], price[i], VC};
  std::string what = "purchase of " + itemId[i];
  callBackend(
      *this, std::move(what), request,
      [itemId = std::move(itemId), price = std::move(price), VC = std::move(VC)](RunState& self,
                                                                                 const PurchaseItemReply&) {
        // The price comes off the local balance at once: with prices 100 and 50, a balance of 200
        // goes to 100 and then 50, until GetUserInventory brings the backend's figures. Any
        // currency other than kCoins is taken from the diamonds.
        const int paid = price[static_cast<std::size_t>(self.indexItemBuy)];
        (VC == kCoins ? self.user.coin : self.user.diamond) -= paid;
        ++self.indexItemBuy;
        if (static_cast<std::size_t>(self.indexItemBuy) < itemId.size()) return self.purchaseNext(itemId, price, VC);
        // Cleared before the shop is told, so that a purchase started from BuySuccess is not
        // refused as a second one.
        self.purchaseRunning_ = false;
        self.GetUserInventory();
        if (ShopHooks* shop = ShopHooks::of(self.world())) shop->BuySuccess();
        self.openCompletion("Success", VC == kCoins ? CompletionKind::Coins : CompletionKind::Diamonds);
      },
      [](RunState& self, const BackendError&) { self.purchaseStopped(); });
}

void RunState::purchaseStopped() {
  // What was bought before the refusal stays bought; the balances are the backend's again.
  purchaseRunning_ = false;
  GetUserInventory();
  if (ShopHooks* shop = ShopHooks::of(world())) shop->purchaseFailed();
}

}  // namespace skirmish
