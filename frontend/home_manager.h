#pragma once
// The home scene's controller: the hero on the turntable with its numbers and dances, the
// player's name and balances with their count-ups, the mode buttons and the matching
// countdown after which the master client loads the arena for the whole room, the
// settings, the completion panel and the one-time panels (invite, promotion, free taunt).
//
// Settings (objects and widgets by path): "heroPos", "openShopHeroPos", "speedMoveHeroPos",
// "speedRotateHero", "audioSource", "characterIntros", "kazokick", "selectionPanel",
// "beginPanel", "gameModes", "matchingPanel", "txtGameMode", "txtTimeMatching",
// "completePanel", "txtCompleteTitle", "settingPanel", "settingSlider", "noInternetPanel",
// "invitePanel", "txtInviteLink", "QCPanel", "giveTauntPanel", "donateButton", "videoButton",
// "confirmWatchPanel", "txtConfirmWatch", "limitAdsPanel", "adsManager", "txtName",
// "txtCoin", "txtDiamond", "txtSpeed", "txtHealth", "txtDamage", "txtVersion".
// Every button of the scene calls one method by name (see invokeMethod).

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "common/types.h"
#include "frontend/economy_hooks.h"
#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/ui.h"

namespace skirmish {

class AdsManager;
class Animator;
class HeroShopController;
class RealtimeClient;

class HomeManager final : public CompletionPanelHooks {
 public:
  static HomeManager* instan(World& world) { return world.singleton<HomeManager>(); }

  void configure(ConfigReader& config) override;
  void awake() override;
  void start() override;
  void update() override;
  void onDestroy() override;
  bool invokeMethod(std::string_view method) override;
  void openCompletion(std::string_view title, CompletionKind kind) override {
    ShowCompletePanel(title, static_cast<int>(kind));
  }

  // --- the turntable
  // Puts the template of that hero's shop card on the turntable and plays a random dance.
  void Show(int heroID);
  void Dance(int danceId);
  void ResetHeroPosShow();
  // The shown hero's dance ended: the music comes back after dance 6.
  void checkEndDance();
  void OpenShopMove() { moveTurntable(openShopPosition_, openShopRotation_); }
  void CLoseSopMove() { moveTurntable(defaultHeroPosPosition, defaulHeroPosRorarion); }

  // --- matching
  // A mode button: sets `gameMode` and starts a quick battle offline, with bots.
  void Battle();
  void _SelectMode();
  void Retry();
  // Ignored while a countdown runs.
  void StartMatching();
  // Loads the scene for the whole room when this client is the master and no load runs.
  void SwitchScene(int scene);
  // Ignored once the arena load was requested. Offline or alone it also stops the
  // countdown, so the arena never loads after a cancel.
  void _CancelBattle();

  // --- panels
  // `caseOk` as CompletionKind: what the OK button counts up.
  void ShowCompletePanel(std::string_view title, int caseOk);
  void _OkComplete();
  void _OpenSetting();
  void _SetGraphic();
  void _CancelSetting();
  void _Home();
  void OpenInvite();
  void CancelInvite();
  void CancelQCPanel();
  void VisitShop();
  void ReciciveTaunt();
  void _Donate();
  void _GetMoreCoin();
  void _YesWatchAds();
  void _NoWatchAds();
  void _OKLimitAds();

  // --- count-ups of the balance texts, from the number shown (text that is no number
  // reads 0) to the balance in RunState, 0.1 s a step
  void CoinPlus() { countTo(txtCoin_, coinCount_, balance(true), kUpSteps); }
  void DiamondPlus() { countTo(txtDiamond_, diamondCount_, balance(false), kUpSteps); }
  void CoinSub() { countTo(txtCoin_, coinCount_, balance(true), -kDownSteps); }
  void DiamondSub() { countTo(txtDiamond_, diamondCount_, balance(false), -kDownSteps); }
  // The step of a count from `shown` toward `target` in about `steps` steps (1 when closer).
  static int countStep(int shown, int target, int steps);

  static std::string_view gameModeName(int mode) { return modeTitle(static_cast<GameMode>(mode)); }
  static constexpr const char* SETTINGKEY = "GraphicSetting";
  static constexpr int kDefaultGraphic = 2;
  static constexpr int kUpSteps = 20;
  static constexpr int kDownSteps = 15;
  // A client still counting at this second gives up waiting for the master's load.
  static constexpr int kGiveUpSeconds = 41;
  static constexpr int kDanceCount = 7;
  static constexpr int kLoudDance = 6;

  int gameMode = 0;
  int heroShowIndex = 0;
  int timeMatching = 0;
  int maxTimeMatching = 0;
  bool matching = false;
  bool loaded = false;
  int caseOkComplete = 0;
  int lastDanceID = -1;
  float speedMoveHeroPos = 4.0f;
  float speedRotateHero = 90.0f;
  Vec3 defaultHeroPosPosition{};
  Quat defaulHeroPosRorarion{1, 0, 0, 0};
  std::vector<std::string> characterIntros;
  std::string kazokick;
  HeroShopController* characterStatShow() const;

 private:
  void show(const Ref<GameObject>& object, bool shown) const;
  bool shown(const Ref<GameObject>& object) const;
  void setText(const Ref<ui::Text>& text, std::string value) const;
  bool isMaster() const;
  RealtimeClient* net() const;
  void battleMode(int mode);
  void probeThenMatch();
  void showBalances();
  void applyGraphic();
  void offerOneTimePanels();
  void offerTaunt();
  void applyAdMode();
  void moveTurntable(const Vec3& position, const Quat& rotation);
  void stepTurntable(float dt);
  void backToRoomView();
  int balance(bool coins) const;
  void countTo(const Ref<ui::Text>& text, RoutineHandle& running, int target, int steps);
  Routine CountTime();
  Routine Count(Ref<ui::Text> text, int target, int steps);

  Ref<GameObject> heroPos_;
  Ref<GameObject> shownHero_;
  Ref<Animator> animatorCharacterShow_;
  Ref<AudioSource> audioSource_;
  Ref<AdsManager> adsManager_;
  Ref<GameObject> selectionPanel_, beginPanel_, gameModes_, matchingPanel_, completePanel_, settingPanel_,
      noInternetPanel_, invitePanel_, QCPanel_, giveTauntPanel_, donateButton_, videoButton_, confirmWatchPanel_,
      limitAdsPanel_;
  Ref<ui::Text> txtGameMode_, txtTimeMatching_, txtCompleteTitle_, txtInviteLink_, txtConfirmWatch_, txtName_, txtCoin_,
      txtDiamond_, txtSpeed_, txtHealth_, txtDamage_, txtVersion_;
  Ref<ui::Slider> settingSlider_;
  Vec3 openShopPosition_{};
  Quat openShopRotation_{1, 0, 0, 0};
  Vec3 moveTarget_{};
  Quat rotateTarget_{1, 0, 0, 0};
  bool moving_ = false;
  RoutineHandle countdown_;
  RoutineHandle coinCount_;
  RoutineHandle diamondCount_;
};

}  // namespace skirmish
