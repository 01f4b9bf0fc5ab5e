#pragma once
// Front-end tests: client worlds on a virtual clock set to a chosen date, with the
// embedded backend on one store file in a temporary folder, preferences that survive from
// one world to the next (a second launch on the same device), and a desk: a backend core
// and operator on the same store, for setting accounts up and reading them back.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>

#include "frontend/economy_hooks.h"
#include "frontend/frontend_components.h"
#include "frontend/login_manager.h"
#include "frontend/run_state.h"
#include "platform/ads.h"
#include "platform/backend.h"
#include "platform/backend/json_dispatch.h"
#include "platform/platform.h"
#include "platform/ui.h"
#include "platform/web.h"
#include "tests/platform/backend/backend_fixture.h"

namespace skirmish::test {

inline UtcTime at(const char* iso) { return parseBackendTime(iso).value(); }

// A world's wall clock as the backend's clock (the embedded client's arrangement).
class WallBackendClock final : public BackendClock {
 public:
  explicit WallBackendClock(const WallClock& clock) : clock_(clock) {}
  BackendTime now() const override { return clock_.now(); }

 private:
  const WallClock& clock_;
};

// What the economy told the home screen and the shop.
struct EconomyNotices {
  std::vector<std::string> completions;  // "title / kind"
  int buySuccess = 0;
  int purchaseFailures = 0;
};

class CompletionRecorder final : public CompletionPanelHooks {
 public:
  explicit CompletionRecorder(EconomyNotices& n) : notices(n) {}
  void awake() override { world().claimSingleton<CompletionPanelHooks>(*this); }
  void openCompletion(std::string_view title, CompletionKind kind) override {
    notices.completions.push_back(std::string(title) + " / " + std::to_string(static_cast<int>(kind)));
  }
  EconomyNotices& notices;
};

class ShopRecorder final : public ShopHooks {
 public:
  explicit ShopRecorder(EconomyNotices& n) : notices(n) {}
  void awake() override { world().claimSingleton<ShopHooks>(*this); }
  void BuySuccess() override { ++notices.buySuccess; }
  void purchaseFailed() override { ++notices.purchaseFailures; }
  EconomyNotices& notices;
};

// Screens that record what they hear, on an object of the current scene.
inline void listenToEconomy(World& world, EconomyNotices& notices) {
  GameObject& screens = world.createObject("Screens");
  screens.addComponent<CompletionRecorder>(notices);
  screens.addComponent<ShopRecorder>(notices);
}

// A backend reached over an unreliable link: the same core and store, but the operations
// named in `unavailable` fail as an unreachable server does, those in `unanswered` get
// no reply at all, and those in `lostReplies` are carried out but their reply is lost.
class FlakyBackend final : public BackendClient {
 public:
  FlakyBackend(World& world, std::unique_ptr<BackendCore> core) : world_(world), core_(std::move(core)) {}
  Status checkHealth() override { return core_->checkHealth(); }

  std::set<std::string, std::less<>> unavailable;
  std::set<std::string, std::less<>> unanswered;
  std::set<std::string, std::less<>> lostReplies;
  int sent(std::string_view operation) const {
    return static_cast<int>(
        std::count_if(log_.begin(), log_.end(), [&](const auto& e) { return e.first == operation; }));
  }
  // Those of the requests of `operation` whose `field` is `value` (a currency, say).
  int sent(std::string_view operation, const std::string& field, const Json& value) const {
    return static_cast<int>(std::count_if(log_.begin(), log_.end(), [&](const auto& e) {
      return e.first == operation && e.second.contains(field) && e.second[field] == value;
    }));
  }

 protected:
  void send(std::string_view operation, const std::string& ticket, Json request,
            std::function<void(BackendResult<Json>)> done) override {
    log_.emplace_back(operation, request);
    if (unanswered.contains(operation)) return;
    BackendResult<Json> result = unavailable.contains(operation)
                                     ? BackendResult<Json>(backendError(BackendErrorCode::Unavailable, "link down"))
                                     : dispatchJson(*core_, operation, ticket, request);
    if (lostReplies.contains(operation)) return;
    world_.post([done = std::move(done), result = std::move(result)]() mutable { done(std::move(result)); });
  }

 private:
  World& world_;
  std::unique_ptr<BackendCore> core_;
  std::vector<std::pair<std::string, Json>> log_;
};

class FrontendTest : public ::testing::Test {
 protected:
  // A client world as the executable makes it, without the realtime client.
  std::unique_ptr<World> makeWorld(UtcTime start, WebSettings web = {}, AdsSettings ads = {}, bool flaky = false) {
    auto registry = std::make_shared<ComponentRegistry>();
    registerPlatformComponents(*registry);
    registerFrontendComponents(*registry);
    WorldOptions o;
    o.name = "client";
    o.registry = registry;
    o.clock = std::make_unique<VirtualClock>(start);
    o.prefs = std::make_unique<FilePrefs>(dir.path() / "prefs.json");
    auto world = std::make_unique<World>(std::move(o));
    addPlatformSystems(*world);
    if (flaky) {
      auto core =
          BackendCore::open({storeFile(), true, seedFolder()}, std::make_shared<WallBackendClock>(world->wallClock()));
      EXPECT_TRUE(core.ok()) << core.error();
      link = &world->addSystem<BackendClient>(std::make_unique<FlakyBackend>(*world, std::move(core).value()));
    } else {
      auto backend = EmbeddedBackend::open(*world, {.storeFile = storeFile()});
      EXPECT_TRUE(backend.ok()) << backend.error();
      if (backend) world->addSystem<BackendClient>(std::move(backend).value());
    }
    world->addSystem(std::make_unique<AdsService>(*world, ads));
    world->addSystem(std::make_unique<WebAccess>(*world, web));
    return world;
  }

  // Loads the login scene and steps until the home scene loaded or the name entry shows.
  static void launch(World& world) {
    ASSERT_TRUE(world.loadSceneNow(kLoginScene).ok());
    world.runUntil([&] { return world.sceneIndex() == kHomeScene || ui::shown(world, "LoginPanel"); }, 30.0);
  }
  // Types a name into the name entry and confirms it, as a player does.
  static void enterName(World& world, const std::string& name) {
    auto* field = ui::find<ui::InputField>(world, "InputName");
    ASSERT_NE(field, nullptr);
    field->focus();
    field->setText("");
    field->type(name);
    field->endEdit();
    ASSERT_TRUE(ui::press(world, "BtnCreate"));
  }
  static bool reachedHome(World& world) {
    return world.runUntil([&] { return world.sceneIndex() == kHomeScene; }, 30.0);
  }
  static RunState& gm(World& world) { return *RunState::instan(world); }

  // A world signed in to a new named account of the newest project, without the login
  // scene: a run state and the screens' recorders only.
  std::unique_ptr<World> signedInWorld(UtcTime start, EconomyNotices& notices, AdsSettings ads = {},
                                       bool flaky = false) {
    auto world = makeWorld(start, {}, std::move(ads), flaky);
    world->createObject("GameManagerAll").addComponent<RunState>();
    listenToEconomy(*world, notices);
    auto* backend = world->system<BackendClient>();
    bool done = false;
    backend->call(SignInWithDeviceIdRequest{kProject, world->deviceId(), true},
                  [&](const SignInReply& r) {
                    gm(*world).user.userID = r.accountId;
                    backend->call(UpdateDisplayNameRequest{"Buyer"}, [&](const auto&) { done = true; }, {});
                  },
                  {});
    EXPECT_TRUE(world->runUntil([&] { return done; }, 1.0));
    return world;
  }
  // Gives the account of `world` currency as an operator, and loads the inventory.
  void give(World& world, std::string_view currency, std::int64_t amount) {
    ASSERT_TRUE(desk().grant(kProject, {gm(world).user.userID, currency, amount, "test", "tests"}).ok());
    gm(world).GetUserInventory();
    world.runFor(0.1);
  }

  std::filesystem::path storeFile() const { return dir.path() / "backend.sqlite"; }
  Prefs& prefsOf(World& world) { return world.prefs(); }

  // --- the desk
  BackendOperator desk() { return BackendOperator(core->store(), *clock); }
  PlayerSummary player(const std::string& project, const std::string& nameOrId) {
    auto id = desk().findPlayer(project, nameOrId);
    EXPECT_TRUE(id.ok()) << nameOrId << " in " << project;
    auto p = id ? desk().player(project, id.value()) : BackendResult<PlayerSummary>(id.error());
    EXPECT_TRUE(p.ok());
    return p ? p.value() : PlayerSummary{};
  }
  bool hasPlayer(const std::string& project, const std::string& nameOrId) {
    return desk().findPlayer(project, nameOrId).ok();
  }

  // The last world's flaky link, when one was asked for.
  BackendClient* link = nullptr;
  FlakyBackend& flakyLink() { return static_cast<FlakyBackend&>(*link); }

  TempDir dir;
  std::shared_ptr<ManualBackendClock> clock = std::make_shared<ManualBackendClock>(testStart());
  std::unique_ptr<BackendCore> core = [this] {
    auto c = BackendCore::open({storeFile(), true, seedFolder()}, clock);
    EXPECT_TRUE(c.ok()) << c.error();
    return std::move(c).value();
  }();
};

}  // namespace skirmish::test
