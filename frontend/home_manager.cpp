/*
 * Runs the home screen: it puts the chosen hero on the turntable, shows and counts the balances,
 * opens and closes panels, and leads a mode choice to an arena load. Button calls arrive by name
 * in invokeMethod. A battle passes through battleMode, Battle and probeThenMatch to StartMatching,
 * whose CountTime routine ends in SwitchScene. RunState supplies the balances and offers, and
 * ShopManager supplies the hero cards. The flag matching blocks a second countdown, and loaded
 * blocks a cancel once the arena was requested.
 */
#include "frontend/home_manager.h"

#include <algorithm>
#include <cmath>

#include "common/text.h"
#include "frontend/ads_manager.h"
#include "frontend/hero_shop_controller.h"
#include "frontend/home_rpc_functions.h"
#include "frontend/lobby_main_panel.h"
#include "frontend/run_state.h"
#include "frontend/shop_manager.h"
#include "platform/animation/animator.h"
#include "platform/realtime.h"
#include "platform/web.h"

namespace skirmish {

namespace {

constexpr const char* kInviteKey = "INVITE";
constexpr const char* kTauntItem = "6_dance";
constexpr float kCountSeconds = 0.1f;
constexpr float kTurntableArrival = 0.1f;

std::string plainNumber(float v) {
  // "5", not "5.000000"; fractions keep their digits.
  std::string text = std::to_string(v);
  // std::to_string writes six decimals, so 2.500000 becomes "2.5". For 10.000000 the trimming
  // stops at the point, which keeps the zero of the 10, and the next line drops the bare point.
  text.erase(text.find_last_not_of('0') + 1);
  if (!text.empty() && text.back() == '.') text.pop_back();
  return text;
}

bool owns(const RunState& gm, std::string_view itemId) {
  return std::any_of(gm.user.userItems.begin(), gm.user.userItems.end(),
                     [&](const ItemInstance& i) { return i.itemId == itemId; });
}

}  // namespace

void HomeManager::configure(ConfigReader& config) {
  Component::configure(config);
  config.object("heroPos", heroPos_, true);
  // Only the marker's local pose is kept, not the object. stepTurntable writes it into the local
  // transform of heroPos_, so both objects need the same parent frame for the poses to match.
  Ref<GameObject> openShop;
  config.object("openShopHeroPos", openShop);
  if (GameObject* o = openShop.get()) {
    openShopPosition_ = o->transform().localPosition();
    openShopRotation_ = o->transform().localRotation();
  }
  config.get("speedMoveHeroPos", speedMoveHeroPos);
  config.get("speedRotateHero", speedRotateHero);
  config.component("audioSource", audioSource_);
  config.get("characterIntros", characterIntros);
  config.get("kazokick", kazokick);
  config.component("adsManager", adsManager_);
  config.object("selectionPanel", selectionPanel_);
  config.object("beginPanel", beginPanel_);
  config.object("gameModes", gameModes_);
  config.object("matchingPanel", matchingPanel_);
  config.object("completePanel", completePanel_);
  config.object("settingPanel", settingPanel_);
  config.object("noInternetPanel", noInternetPanel_);
  config.object("invitePanel", invitePanel_);
  config.object("QCPanel", QCPanel_);
  config.object("giveTauntPanel", giveTauntPanel_);
  config.object("donateButton", donateButton_);
  config.object("videoButton", videoButton_);
  config.object("confirmWatchPanel", confirmWatchPanel_);
  config.object("limitAdsPanel", limitAdsPanel_);
  config.component("txtGameMode", txtGameMode_);
  config.component("txtTimeMatching", txtTimeMatching_);
  config.component("txtCompleteTitle", txtCompleteTitle_);
  config.component("txtInviteLink", txtInviteLink_);
  config.component("txtConfirmWatch", txtConfirmWatch_);
  config.component("txtName", txtName_);
  config.component("txtCoin", txtCoin_);
  config.component("txtDiamond", txtDiamond_);
  config.component("txtSpeed", txtSpeed_);
  config.component("txtHealth", txtHealth_);
  config.component("txtDamage", txtDamage_);
  config.component("txtVersion", txtVersion_);
  config.component("settingSlider", settingSlider_);
}

void HomeManager::awake() {
  world().setTargetFrameRate(60);
  world().claimSingleton(*this, SingletonPolicy::ReplaceOlder);
  // CompletionPanelHooks::of looks the panel up by the base type, so the claim as HomeManager does
  // not serve it. onDestroy has to release both claims.
  world().claimSingleton<CompletionPanelHooks>(*this, SingletonPolicy::ReplaceOlder);
}

void HomeManager::onDestroy() {
  world().releaseSingleton(*this);
  world().releaseSingleton<CompletionPanelHooks>(*this);
}

// Mode names are tried first, then the table of plain methods. A name in neither returns false, so
// a new button method needs its own entry here.
bool HomeManager::invokeMethod(std::string_view m) {
  using Call = void (HomeManager::*)();
  static constexpr std::pair<std::string_view, Call> kButtons[] = {
      {"_SelectMode", &HomeManager::_SelectMode},
      {"_CancelBattle", &HomeManager::_CancelBattle},
      {"Retry", &HomeManager::Retry},
      {"_Home", &HomeManager::_Home},
      {"_OpenSetting", &HomeManager::_OpenSetting},
      {"_SetGraphic", &HomeManager::_SetGraphic},
      {"_CancelSetting", &HomeManager::_CancelSetting},
      {"_OkComplete", &HomeManager::_OkComplete},
      {"OpenInvite", &HomeManager::OpenInvite},
      {"CancelInvite", &HomeManager::CancelInvite},
      {"CancelQCPanel", &HomeManager::CancelQCPanel},
      {"VisitShop", &HomeManager::VisitShop},
      {"ReciciveTaunt", &HomeManager::ReciciveTaunt},
      {"_Donate", &HomeManager::_Donate},
      {"_GetMoreCoin", &HomeManager::_GetMoreCoin},
      {"_YesWatchAds", &HomeManager::_YesWatchAds},
      {"_NoWatchAds", &HomeManager::_NoWatchAds},
      {"_OKLimitAds", &HomeManager::_OKLimitAds},
      {"checkEndDance", &HomeManager::checkEndDance},
  };
  // The position in this list is the mode number: "_BattlePayload" stands at index 3 and calls
  // battleMode(3). Reordering the names would start the wrong modes.
  static constexpr std::string_view kModeButtons[kModeCount] = {
      "_BattleCompetitive", "_BattleCaptureTheFlag", "_BattleManVSMachine", "_BattlePayload", "_BattleImpostor"};
  for (int mode = 0; mode < kModeCount; ++mode) {
    if (m == kModeButtons[mode]) return battleMode(mode), true;
  }
  for (const auto& [name, call] : kButtons) {
    if (m == name) return (this->*call)(), true;
  }
  return false;
}

// ---------------------------------------------------------------- scene start

void HomeManager::start() {
  RunState* gm = RunState::instan(world());
  show(selectionPanel_, true);
  // Count reads its starting value from these texts, so they are filled before anything on this
  // screen can start a count-up.
  showBalances();
  if (gm != nullptr) gm->checkDailyReward();
  if (ShopManager* shop = ShopManager::instan(world())) {
    // Without a RunState the card of hero 0 is shown, so the turntable does not depend on a loaded
    // user.
    if (HeroShop* card = shop->heroShop(gm != nullptr ? gm->user.character_use : 0)) shop->Show(*card);
  }
  applyGraphic();
  // This is the pose CLoseSopMove goes back to, so it has to be taken before the first move to the
  // shop pose changes it.
  if (GameObject* pos = heroPos_.get()) {
    defaultHeroPosPosition = pos->transform().localPosition();
    defaulHeroPosRorarion = pos->transform().localRotation();
  }
  setText(txtVersion_, "ver " + (gm != nullptr ? gm->version : world().appVersion()));
  // The rest needs a RunState: offerOneTimePanels and applyAdMode dereference it without a check
  // of their own.
  if (gm == nullptr) return;
  offerOneTimePanels();
  show(donateButton_, !gm->donateLink.empty());
  applyAdMode();
  gm->user.team = kTeamAny;
}

void HomeManager::showBalances() {
  const RunState* gm = RunState::instan(world());
  if (gm == nullptr) return;
  setText(txtName_, gm->user.username);
  setText(txtCoin_, std::to_string(gm->user.coin));
  setText(txtDiamond_, std::to_string(gm->user.diamond));
}

void HomeManager::applyGraphic() {
  Prefs& prefs = world().prefs();
  // The default is stored on first use, so from then on the key exists and the settings slider and
  // the quality level read the same number.
  if (!prefs.hasKey(SETTINGKEY)) prefs.setInt(SETTINGKEY, kDefaultGraphic);
  world().setQualityLevel(prefs.getInt(SETTINGKEY, kDefaultGraphic));
}

// Shows at most one of the offers per call. While showedPanelQC is clear, the invite comes first
// if it was never opened and a link exists; otherwise the promotion panel appears. Once the flag
// is set, later scene starts go straight to the taunt. Requires a RunState.
void HomeManager::offerOneTimePanels() {
  RunState& gm = *RunState::instan(world());
  if (!world().prefs().hasKey(kInviteKey) && gm.inviteLink != "no" && !gm.showedPanelQC) {
    setText(txtInviteLink_, gm.inviteLink);
    show(invitePanel_, true);
    gm.showedPanelQC = true;
  } else if (gm.showedPanelQC) {
    show(QCPanel_, false);
    offerTaunt();
  } else {
    show(QCPanel_, true);
    gm.showedPanelQC = true;
  }
}

void HomeManager::offerTaunt() {
  const RunState* gm = RunState::instan(world());
  // Owning the item ends the offer, so calling this from several panel buttons does not bring the
  // panel back after the gift has reached userItems.
  if (gm != nullptr && gm->giveTaunt != 0 && !owns(*gm, kTauntItem)) show(giveTauntPanel_, true);
}

void HomeManager::applyAdMode() {
  const RunState& gm = *RunState::instan(world());
  // The run's ads component survives from the login scene when the home scene has none.
  AdsManager* ads = adsManager_.get() != nullptr ? adsManager_.get() : AdsManager::instan(world());
  // A QC of 0 turns both the ads component and the video button off. With another value the
  // component is on, and showsVideoButton decides about the button alone.
  if (gm.QC == 0) {
    if (ads != nullptr) ads->setEnabled(false);
    show(videoButton_, false);
    return;
  }
  if (ads != nullptr) ads->setEnabled(true);
  show(videoButton_, RunState::showsVideoButton(gm.QC));
}

// ---------------------------------------------------------------- the turntable

HeroShopController* HomeManager::characterStatShow() const {
  GameObject* hero = shownHero_.get();
  return hero != nullptr ? hero->getComponentInChildren<HeroShopController>(true) : nullptr;
}

// Replaces the hero on the turntable. The lobby learns of the choice before the turntable is
// looked up, so it is told even in a scene without one. A missing card or a failed instantiate is
// logged and leaves the turntable empty.
void HomeManager::Show(int heroID) {
  show(beginPanel_, false);
  if (LobbyMainPanel* lobby = LobbyMainPanel::instan(world())) lobby->ChangeHero(heroID);
  GameObject* pos = heroPos_.get();
  if (pos == nullptr) return;
  // The background music is started only when no hero stood here before; changing from one hero to
  // another lets it play on.
  if (GameObject* old = shownHero_.get()) {
    world().destroy(*old);
  } else if (AudioSource* music = audioSource_.get()) {
    music->play();
  }
  // Cleared before the steps that can fail, so characterStatShow returns null rather than reading
  // the stats of the destroyed hero.
  shownHero_ = {};
  heroShowIndex = heroID;
  if (AudioSource* music = audioSource_.get(); music != nullptr && !characterIntros.empty()) {
    music->playOneShot(characterIntros.front());
  }
  const ShopManager* shop = ShopManager::instan(world());
  const HeroShop* card = shop != nullptr ? shop->heroShop(heroID) : nullptr;
  if (card == nullptr) return world().log().error("home: no shop card for hero {}", heroID);
  // The hero becomes a child of the turntable at a zero offset and so follows its moves.
  // ResetHeroPosShow restores this same local pose.
  auto hero = world().instantiate(card->heroPrefap, Vec3{}, Quat{1, 0, 0, 0}, &pos->transform());
  if (!hero) return world().log().error("home: hero {}: {}", heroID, hero.error());
  shownHero_ = Ref<GameObject>(*hero.value());
  Animator* animator = hero.value()->getComponentInChildren<Animator>(true);
  animatorCharacterShow_ = animator != nullptr ? Ref<Animator>(*animator) : Ref<Animator>();
  Dance(world().random().range(0, kDanceCount));
  if (const HeroShopController* stat = characterStatShow()) {
    setText(txtSpeed_, "Speed: " + plainNumber(stat->speed));
    setText(txtHealth_, "Health: " + std::to_string(stat->maxHealth));
    setText(txtDamage_, "Damage: " + plainNumber(stat->damage));
  }
}

void HomeManager::ResetHeroPosShow() {
  // Root motion goes off before the pose is reset, since a dance that still drives the root could
  // carry the model away from the centre again.
  if (Animator* a = animatorCharacterShow_.get()) a->setApplyRootMotion(false);
  if (GameObject* hero = shownHero_.get()) {
    hero->transform().setLocalPosition(Vec3{});
    hero->transform().setLocalRotation(Quat{1, 0, 0, 0});
  }
  if (HeroShopController* stat = characterStatShow()) show(stat->weapon, true);
}

void HomeManager::Dance(int danceId) {
  // Undoes what the last dance left behind: the drifted pose and the hidden weapon. The weapon is
  // hidden again below for the new dance.
  ResetHeroPosShow();
  AudioSource* music = audioSource_.get();
  // Dance 6 stopped the background music, so a dance that interrupts it has to bring the music
  // back; checkEndDance does so only when a dance runs to its end.
  if (lastDanceID == kLoudDance && music != nullptr) music->play();
  if (Animator* a = animatorCharacterShow_.get()) {
    a->setApplyRootMotion(true);
    // The flag and the dance number are set ahead of the trigger, so the animator already has the
    // right DanceId when the trigger takes effect.
    a->setBool("Dancing", true);
    a->setInteger("DanceId", danceId);
    a->setTrigger("Dance");
  }
  if (HeroShopController* stat = characterStatShow()) show(stat->weapon, false);
  lastDanceID = danceId;
  if (danceId == kLoudDance && music != nullptr) {
    music->stop();
    music->playOneShot(kazokick);
  }
}

void HomeManager::checkEndDance() {
  if (AudioSource* music = audioSource_.get(); music != nullptr && lastDanceID == kLoudDance) music->play();
}

// Only records the target; update does the moving. A call during a move replaces the target, and
// the turntable carries on from where it is.
void HomeManager::moveTurntable(const Vec3& position, const Quat& rotation) {
  moveTarget_ = position;
  rotateTarget_ = rotation;
  moving_ = true;
}

void HomeManager::update() {
  if (moving_) stepTurntable(world().time().deltaTime);
}

void HomeManager::stepTurntable(float dt) {
  GameObject* pos = heroPos_.get();
  if (pos == nullptr) return void(moving_ = false);
  Transform& t = pos->transform();
  const Vec3 toTarget = moveTarget_ - t.localPosition();
  const float distance = glm::length(toTarget);
  // Arrival is decided by distance alone. Past this check the distance is above 0.1, so the
  // division below cannot be by zero.
  if (distance <= kTurntableArrival) return void(moving_ = false);
  // Capped at the remaining distance so a long frame cannot overshoot. At speed 4 and a frame of
  // 0.02 s the step is 0.08.
  const float step = std::min(distance, speedMoveHeroPos * dt);
  t.setLocalPosition(t.localPosition() + toTarget / distance * step);
  const float angle = glm::degrees(glm::angle(glm::inverse(t.localRotation()) * rotateTarget_));
  if (angle > 0.0f) {
    // slerp takes a fraction, so the degrees allowed this frame are divided by the degrees left:
    // at speed 90, 0.02 s and 90 degrees to go, that is 1.8 / 90 = 0.02. The cap stops at the
    // target.
    const float share = std::min(1.0f, speedRotateHero * dt / angle);
    t.setLocalRotation(glm::slerp(t.localRotation(), rotateTarget_, share));
  }
}

// ---------------------------------------------------------------- matching

RealtimeClient* HomeManager::net() const { return world().system<RealtimeClient>(); }

bool HomeManager::isMaster() const {
  const RealtimeClient* n = net();
  return n != nullptr && n->isMasterClient();
}

void HomeManager::_SelectMode() {
  ShopManager* shop = ShopManager::instan(world());
  // While the shop is open this button closes it and leaves the mode list alone; otherwise it
  // toggles the list.
  if (shop != nullptr && shown(shop->shopPanel)) return shop->_CloseShop();
  show(gameModes_, !shown(gameModes_));
}

void HomeManager::battleMode(int mode) {
  gameMode = mode;
  Battle();
}

void HomeManager::Battle() {
  // Set before the paths split, because StartMatching reads it for the length of the countdown
  // whichever way it is reached.
  if (RunState* gm = RunState::instan(world())) gm->autoMatching = true;
  RealtimeClient* n = net();
  LobbyMainPanel* lobby = LobbyMainPanel::instan(world());
  if (n != nullptr && lobby != nullptr && n->isConnected() && !n->offlineMode()) {
    // The lobby's disconnect handling starts the match offline.
    lobby->loadScene = true;
    n->disconnect();
    return;
  }
  if (n != nullptr) n->setOfflineMode(true);
  probeThenMatch();
}

void HomeManager::Retry() { probeThenMatch(); }

void HomeManager::probeThenMatch() {
  WebAccess* web = world().system<WebAccess>();
  if (web == nullptr) {
    world().log().error("home: this world has no web access to check the connection");
    return show(noInternetPanel_, true);
  }
  // The answer may come after the scene is gone, so the callback holds a Ref and gives up when it
  // no longer resolves, instead of capturing this.
  Ref<HomeManager> ref(*this);
  web->probe([ref](const DownloadResult& r) {
    HomeManager* self = ref.get();
    if (self == nullptr) return;
    // An empty body counts as offline even if the request itself succeeded.
    const bool online = r.ok() && !r.body.empty();
    self->show(self->noInternetPanel_, !online);
    if (online) self->StartMatching();
  });
}

void HomeManager::StartMatching() {
  // The flag is cleared by a cancel that stops the countdown or by backToRoomView; until then
  // further calls change nothing.
  if (matching) return;
  if (isMaster()) {
    if (HomeRPCFunctions* rpc = HomeRPCFunctions::instan(world())) rpc->SendStartMatching();
  }
  if (RealtimeClient* n = net()) (void)n->setLocalPlayerProperties({{std::string(LobbyKeys::PLAYER_READY), false}});
  LobbyMainPanel* lobby = LobbyMainPanel::instan(world());
  if (lobby != nullptr) lobby->SetListActorNumber();
  RunState* gm = RunState::instan(world());
  timeMatching = 0;
  matching = true;
  // A quick battle waits 6 seconds shifted by a random amount from -2 upward. A match started from
  // a room uses 1, and since CountTime compares with "greater than", its arena is requested at
  // second 2.
  maxTimeMatching = gm != nullptr && gm->autoMatching ? 6 + world().random().range(-2, 5) : 1;
  const ShopManager* shop = ShopManager::instan(world());
  if (gm != nullptr && shop != nullptr && shop->heroShopShow() != nullptr) {
    gm->SetCharacterLastUse(shop->heroShopShow()->id);
  }
  stopRoutine(countdown_);
  countdown_ = startRoutine(CountTime());
  show(matchingPanel_, true);
  if (lobby != nullptr) show(lobby->InsideRoomPanel, false);
  setText(txtGameMode_, std::string(gameModeName(gameMode)));
}

// Ticks once a second for every client, but only the master requests the arena. The routine keeps
// running after that request and ends by itself at kGiveUpSeconds, unless the scene goes first or
// a cancel stops it.
Routine HomeManager::CountTime() {
  while (true) {
    co_await Seconds(1.0f);
    ++timeMatching;
    setText(txtTimeMatching_, std::to_string(timeMatching));
    if (timeMatching > maxTimeMatching && !loaded && isMaster()) {
      // Set before the request so that later ticks do not repeat it and _CancelBattle is refused
      // from here on.
      loaded = true;
      // Arena scenes start at index 2 in mode order, so mode 3 loads scene 5.
      SwitchScene(gameMode + 2);
    }
    if (timeMatching >= kGiveUpSeconds) {
      // The master asks once more; a client whose master never loaded goes back to the room.
      if (isMaster()) {
        SwitchScene(gameMode + 2);
      } else {
        backToRoomView();
      }
      co_return;
    }
  }
}

void HomeManager::backToRoomView() {
  world().log().warn("home: the master did not load the arena within {} s", kGiveUpSeconds);
  // Clearing the flag lets StartMatching run again for this client.
  matching = false;
  show(matchingPanel_, false);
  if (LobbyMainPanel* lobby = LobbyMainPanel::instan(world())) show(lobby->InsideRoomPanel, true);
}

void HomeManager::SwitchScene(int scene) {
  // A pending load turns repeated calls into no-ops, which covers the second request CountTime
  // makes at its last second.
  if (world().sceneLoadPending() || !isMaster()) return;
  if (RealtimeClient* n = net()) return n->loadLevel(scene);
  world().loadScene(scene);
}

void HomeManager::_CancelBattle() {
  if (loaded) return;
  show(matchingPanel_, false);
  ShopManager* shop = ShopManager::instan(world());
  if (shop != nullptr && shop->heroShopShow() != nullptr) shop->Show(*shop->heroShopShow());
  const RealtimeClient* n = net();
  // With other players in an online room only the panel closes here: the countdown belongs to the
  // whole room and goes on.
  if (n == nullptr || n->offlineMode() || n->roomPlayerCount() <= 1) {
    stopRoutine(countdown_);
    matching = false;
  }
}

// ---------------------------------------------------------------- count-ups

int HomeManager::balance(bool coins) const {
  const RunState* gm = RunState::instan(world());
  if (gm == nullptr) return 0;
  return coins ? gm->user.coin : gm->user.diamond;
}

int HomeManager::countStep(int shown, int target, int steps) {
  const int difference = target - shown;
  // The division truncates: 0 to 45 in 20 steps moves by 2. A gap smaller than the number of steps
  // would give 0 and never end, so it becomes 1 or -1. Here steps must be positive.
  return std::abs(difference) >= steps ? difference / steps : (difference < 0 ? -1 : 1);
}

void HomeManager::countTo(const Ref<ui::Text>& text, RoutineHandle& running, int target, int steps) {
  // An older count on the same text is stopped first, or two routines would write to it in turn.
  // The new one starts from the number then visible.
  stopRoutine(running);
  running = startRoutine(Count(text, target, steps));
}

Routine HomeManager::Count(Ref<ui::Text> text, int target, int steps) {
  // Negative steps count down: the value moves by at least 1 toward the target.
  const bool up = steps > 0;
  const ui::Text* t = text.get();
  int value = t != nullptr ? parseInt(t->text()).value_or(0) : 0;
  // The step keeps the sign of the chosen direction even if the target lies the other way. In that
  // case the loop below is skipped and the text jumps to the target.
  const int step = up ? std::max(1, countStep(value, target, steps)) : std::min(-1, countStep(value, target, -steps));
  while (up ? value < target : value > target) {
    co_await Seconds(kCountSeconds);
    value += step;
    setText(text, std::to_string(value));
  }
  // Corrects an overshoot: 0 to 45 by 2 reaches 46, and this line writes 45 without another wait.
  setText(text, std::to_string(target));
}

// ---------------------------------------------------------------- panels

void HomeManager::ShowCompletePanel(std::string_view title, int caseOk) {
  setText(txtCompleteTitle_, std::string(title));
  caseOkComplete = caseOk;
  show(completePanel_, true);
}

void HomeManager::_OkComplete() {
  switch (static_cast<CompletionKind>(caseOkComplete)) {
    case CompletionKind::Coins:
      CoinPlus();
      // The first confirmed coin panel also triggers the daily reward check; clearing the flag
      // keeps later ones from repeating it.
      if (RunState* gm = RunState::instan(world()); gm != nullptr && gm->fistTime) {
        gm->checkDailyReward();
        gm->fistTime = false;
      }
      break;
    case CompletionKind::Diamonds:
    case CompletionKind::DailyReward:
      DiamondPlus();
      break;
  }
  show(completePanel_, false);
}

void HomeManager::_OpenSetting() {
  if (shown(settingPanel_)) return show(settingPanel_, false);
  if (ui::Slider* s = settingSlider_.get()) {
    // Set without notifying, so opening the panel does not act as if the player had moved the
    // slider.
    s->setValueWithoutNotify(static_cast<float>(world().prefs().getInt(SETTINGKEY, kDefaultGraphic)));
  }
  show(settingPanel_, true);
}

void HomeManager::_SetGraphic() {
  if (const ui::Slider* s = settingSlider_.get()) {
    // The slider holds a float, so it is rounded to the nearest level: 1.6 is stored as 2.
    // applyGraphic then reads the stored value back.
    world().prefs().setInt(SETTINGKEY, static_cast<int>(std::lround(s->value())));
  }
  applyGraphic();
  show(settingPanel_, false);
}

void HomeManager::_CancelSetting() { show(settingPanel_, false); }

void HomeManager::_Home() {
  ShopManager* shop = ShopManager::instan(world());
  if (shop != nullptr && shown(shop->classesPanel)) shop->CloseClassesPanel();
}

void HomeManager::OpenInvite() {
  const RunState* gm = RunState::instan(world());
  if (gm == nullptr || gm->inviteLink == "no") return;
  // Only opening the link stores the key, and it does so even if openUrl fails. CancelInvite
  // leaves it unset, so the invite can be offered again once showedPanelQC is clear.
  world().prefs().setInt(kInviteKey, 1);
  show(invitePanel_, false);
  if (WebAccess* web = world().system<WebAccess>()) {
    if (Status s = web->openUrl(gm->inviteLink); !s) world().log().warn("invite link: {}", s.error());
  }
  offerTaunt();
}

void HomeManager::CancelInvite() {
  show(invitePanel_, false);
  offerTaunt();
}

void HomeManager::CancelQCPanel() {
  show(QCPanel_, false);
  offerTaunt();
}

void HomeManager::VisitShop() {
  show(QCPanel_, false);
  if (ShopManager* shop = ShopManager::instan(world())) shop->_OpenShop();
  offerTaunt();
}

void HomeManager::ReciciveTaunt() {
  // The gift goes through the ordinary purchase call with a price of 0, so it needs no separate
  // way of granting items.
  if (RunState* gm = RunState::instan(world())) gm->PurchaseItemToUser({kTauntItem}, {0}, std::string(kDiamonds));
  show(giveTauntPanel_, false);
}

void HomeManager::_Donate() {
  const RunState* gm = RunState::instan(world());
  WebAccess* web = world().system<WebAccess>();
  if (gm == nullptr || web == nullptr || gm->donateLink.empty()) return;
  if (Status s = web->openUrl(gm->donateLink); !s) world().log().warn("donate link: {}", s.error());
}

void HomeManager::_GetMoreCoin() {
  show(confirmWatchPanel_, true);
  if (ShopManager* shop = ShopManager::instan(world())) show(shop->notEnoughPanel, false);
  const RunState* gm = RunState::instan(world());
  setText(txtConfirmWatch_,
          "Watch a video and get " + std::to_string(gm != nullptr ? gm->diamondPerAds : 0) + " diamonds?");
}

void HomeManager::_YesWatchAds() {
  AdsManager* ads = adsManager_.get();
  // The limit panel covers both a missing ads component and a refused ad. Either way the
  // confirmation closes through the same code as a "no".
  if (ads == nullptr || !ads->_PlayRewardedVideoAd()) show(limitAdsPanel_, true);
  _NoWatchAds();
}

void HomeManager::_NoWatchAds() {
  show(confirmWatchPanel_, false);
  if (ShopManager* shop = ShopManager::instan(world())) show(shop->hidePanel, false);
}

void HomeManager::_OKLimitAds() { show(limitAdsPanel_, false); }

// ---------------------------------------------------------------- widgets

void HomeManager::show(const Ref<GameObject>& object, bool on) const {
  // A reference that is unset or whose object is gone is skipped, so callers need no checks for
  // panels a scene leaves out. setText treats texts alike.
  if (GameObject* o = object.get()) o->setActive(on);
}

bool HomeManager::shown(const Ref<GameObject>& object) const {
  const GameObject* o = object.get();
  return o != nullptr && o->activeSelf();
}

void HomeManager::setText(const Ref<ui::Text>& text, std::string value) const {
  if (ui::Text* t = text.get()) t->setText(std::move(value));
}

}  // namespace skirmish
