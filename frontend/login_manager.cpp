/*
 * Runs the sign-in as a chain of asynchronous steps, each reply starting the next: connection
 * probe, sign-in, profile, player data, then a wait for the catalogue before the home scene. The
 * search for an account walks projectIds through nextProject, with project_ naming the one in use.
 * If no named account turns up, the name entry takes over; its button creates the account, names
 * it, writes its first data and rejoins the chain at profileRead. waitingCatalogue_ decides
 * whether a retry signs in again or only resumes the wait.
 */
#include "frontend/login_manager.h"

#include <algorithm>

#include "frontend/backend_call.h"
#include "frontend/run_state.h"
#include "platform/backend/seed_data.h"
#include "platform/backend/validation.h"
#include "platform/web.h"

namespace skirmish {

namespace {

constexpr const char* kUserIdKey = "USERID";
constexpr const char* kNewMethodKey = "NEWMETHODLOGIN";
constexpr const char* kTitleKey = "TITLEKEY";
constexpr std::size_t kShortestNameUnits = 3;

// The data a newly named account starts with. match_list and helmet_last must be among the keys,
// since RunState::readPlayerData returns false without either.
const std::map<std::string, std::string> kFirstPlayerData{
    {"character_use", "0"}, {"day_last", "0"}, {"match_list", "0-0-0-0-0"}, {"helmet_last", ""}, {"misc_last", ""},
};

}  // namespace

// August 2021 gives 1 and September 2021 gives 2; the search stops once currentProjectIndex
// reaches this bound.
int LoginManager::maxProjectIndexOn(const World::Date& date) { return date.year == 2021 && date.month < 9 ? 1 : 2; }

void LoginManager::configure(ConfigReader& config) {
  Component::configure(config);
  // The file is read first so that a projectIds setting can replace its list.
  if (auto projects = loadProjectsFile(world().assets().root() / "config" / "projects.json")) {
    projectIds = projects.value();
  }
  config.get("projectIds", projectIds);
  // start takes front() and nextProject computes size() - 1, so an empty list has to be refused
  // here.
  if (projectIds.empty()) config.fail("projectIds", "needs at least one backend project");
  config.get("isBuild", isBuild);
  config.get("developmentId", developmentId_);
  config.component("username", username_);
  config.object("loginPanel", loginPanel_);
  config.object("loginHidePanel", loginHidePanel_);
  config.component("txtNotifical", txtNotifical_);
  config.object("noInternetPanel", noInternetPanel_);
}

void LoginManager::awake() { world().claimSingleton(*this, SingletonPolicy::ReplaceOlder); }

bool LoginManager::invokeMethod(std::string_view method) {
  if (method == "_Retry") return _Retry(), true;
  if (method == "_CreateUser") return _CreateUser(), true;
  if (method == "NextScene") return NextScene(), true;
  return false;
}

void LoginManager::start() {
  Prefs& prefs = world().prefs();
  if (isBuild || developmentId_.empty()) {
    diviceID = prefs.getString(kUserIdKey);
    if (diviceID.empty()) {
      diviceID = world().deviceId();
      prefs.setString(kUserIdKey, diviceID);
      warnIfUnsaved();
    }
  } else {
    diviceID = developmentId_;
  }
  // Only the key's presence counts, not its value.
  newMethodLogin = prefs.hasKey(kNewMethodKey);
  currentProjectIndex = 0;
  // A project stored by storeTitleKey is tried first, so a returning player starts where the
  // account was found.
  project_ = prefs.hasKey(kTitleKey) ? prefs.getString(kTitleKey) : projectIds.front();
  probe();
}

// ---------------------------------------------------------------- connection

void LoginManager::probe() {
  WebAccess* web = world().system<WebAccess>();
  if (web == nullptr) {
    world().log().error("login: this world has no web access to check the connection");
    return noInternet();
  }
  // The answer can come after this component is gone; the Ref then yields null and the callback
  // ends.
  Ref<LoginManager> ref(*this);
  web->probe([ref](const DownloadResult& r) {
    LoginManager* self = ref.get();
    if (self == nullptr) return;
    if (r.ok() && !r.body.empty()) return self->connected();
    self->world().log().warn("login: no connection: {}", r.error.empty() ? "an empty answer" : r.error);
    self->noInternet();
  });
}

void LoginManager::noInternet() { show(noInternetPanel_, true); }

void LoginManager::_Retry() {
  show(noInternetPanel_, false);
  probe();
}

void LoginManager::connected() {
  show(noInternetPanel_, false);
  if (waitingCatalogue_) {
    // Signed in already; only the catalogue was missing.
    if (RunState* gm = RunState::instan(world())) gm->GetCatalogs();
    startRoutine(WaitLoadHomeScene());
    return;
  }
  newMethodLogin ? signInWithDeviceId() : signInWithCustomId();
}

// ---------------------------------------------------------------- sign-in

void LoginManager::signInWithDeviceId() {
  // Stored before the request is answered, so a later launch begins with the device id even if
  // this sign-in fails.
  if (!newMethodLogin) {
    world().prefs().setInt(kNewMethodKey, 1);
    warnIfUnsaved();
    newMethodLogin = true;
  }
  callBackend(
      *this, "sign-in with the device id", SignInWithDeviceIdRequest{project_, diviceID, false},
      [](LoginManager& self, const SignInReply& r) { self.signedIn(r); },
      [](LoginManager& self, const BackendError& e) {
        if (e.code != BackendErrorCode::AccountNotFound) return self.signInFailed(e);
        // maxProjectIndex is set only after a custom-id sign-in finds no account. When the run
        // starts with the device id it is still 0, so an unknown account goes straight to the name
        // entry.
        if (self.currentProjectIndex < self.maxProjectIndex) return self.nextProject();
        if (RunState* gm = RunState::instan(self.world())) gm->fistTime = true;
        self.showNameEntry();
      });
}

void LoginManager::signInWithCustomId() {
  callBackend(
      *this, "sign-in with a custom id", SignInWithCustomIdRequest{project_, diviceID, false},
      [](LoginManager& self, const SignInReply& r) { self.signedIn(r); },
      [](LoginManager& self, const BackendError& e) {
        if (e.code != BackendErrorCode::AccountNotFound) return self.signInFailed(e);
        // With a bound of 2 and three projects, a search from projectIds.front() tries index 0
        // with the custom id, then 1 and 2 with the device id, and then asks for a name.
        self.maxProjectIndex = maxProjectIndexOn(self.world().localDate());
        self.nextProject();
      });
}

void LoginManager::nextProject() {
  ++currentProjectIndex;
  // The clamp keeps a short list in range: with two projects, a currentProjectIndex of 2 still
  // uses index 1.
  const auto index = std::min<std::size_t>(static_cast<std::size_t>(currentProjectIndex), projectIds.size() - 1);
  project_ = projectIds[index];
  signInWithDeviceId();
}

void LoginManager::signInFailed(const BackendError& error) {
  // Unreachable backend: the player may retry once it answers again. Other refusals leave
  // the screen as it is (they are logged).
  if (error.code == BackendErrorCode::Unavailable) noInternet();
}

void LoginManager::showNameEntry() {
  show(loginPanel_, true);
  show(loginHidePanel_, false);
}

void LoginManager::signedIn(const SignInReply& reply) {
  RunState* gm = RunState::instan(world());
  if (gm == nullptr) return world().log().error("login: no GameManagerAll in the scene");
  gm->user.userID = reply.accountId;
  gm->fistTime = false;
  callBackend(*this, "player profile", GetPlayerProfileRequest{},
              [](LoginManager& self, const PlayerProfileReply& p) { self.profileRead(p); });
}

void LoginManager::profileRead(const PlayerProfileReply& profile) {
  RunState* gm = RunState::instan(world());
  if (gm == nullptr) return;
  // An account without a display name is treated like one not found: the search goes on while
  // projects remain, then the player is asked for a name.
  if (!profile.displayName) {
    if (currentProjectIndex < maxProjectIndex) return nextProject();
    return showNameEntry();
  }
  gm->fistTime = false;
  gm->requestRemoteConfig();
  gm->GetCatalogs();
  gm->GetUserInventory();
  // During the search a project is stored only here, after it proved to hold a named account.
  storeTitleKey();
  gm->user.username = *profile.displayName;
  callBackend(*this, "player data", GetPlayerDataRequest{},
              [](LoginManager& self, const GetPlayerDataReply& r) { self.playerDataRead(r); });
}

void LoginManager::storeTitleKey() {
  if (world().prefs().hasKey(kTitleKey)) return;
  world().prefs().setString(kTitleKey, project_);
  warnIfUnsaved();
}

void LoginManager::warnIfUnsaved() {
  // Without the stored device id a later launch would look for another account.
  if (const Status& saved = world().prefs().lastSave(); !saved) {
    world().log().error("login: the preferences were not saved: {}", saved.error());
  }
}

void LoginManager::playerDataRead(const GetPlayerDataReply& reply) {
  RunState* gm = RunState::instan(world());
  if (gm == nullptr) return;
  if (!reply.data) return world().log().error("login: the account has no player data");
  // The repair is not awaited: NextScene starts while its write may still be under way.
  if (!gm->readPlayerData(*reply.data)) gm->repairPlayerData();
  // A player who named the account in this run leaves the name entry now.
  if (gm->logined) show(loginPanel_, false);
  NextScene();
}

// ---------------------------------------------------------------- name entry

void LoginManager::_CreateUser() {
  notify("");
  RunState* gm = RunState::instan(world());
  if (gm == nullptr) return;
  const std::string name = username_ ? username_->text() : std::string();
  // logined means an earlier press already created the account, so only the naming is left to do.
  if (gm->logined) return setDisplayName(name);
  // Length is counted in UTF-16 units, and text that cannot be counted is taken as 0 and gets the
  // too-short message. "Al" has 2 units and is refused; "Ali" has 3 and goes on.
  const std::size_t units = utf16Length(name).value_or(0);
  if (units < kShortestNameUnits) return notify("The name must longer 2 characters");
  if (units > kMaxDisplayNameUnits) {
    return notify("The name must be at most " + std::to_string(kMaxDisplayNameUnits) + " characters");
  }
  // RunState fills names from the bot nickname file, so a player cannot pick a bot's name here.
  if (std::find(gm->names.begin(), gm->names.end(), name) != gm->names.end()) return notify("Name is exis");
  show(loginHidePanel_, true);
  callBackend(
      *this, "account creation", SignInWithDeviceIdRequest{project_, diviceID, true},
      [name](LoginManager& self, const SignInReply& r) {
        RunState* live = RunState::instan(self.world());
        if (live == nullptr) return;
        live->user.userID = r.accountId;
        // Set before the naming request so that a refused name can be tried again without
        // repeating the account creation.
        live->logined = true;
        live->fistTime = true;
        self.storeTitleKey();
        self.setDisplayName(name);
      },
      [](LoginManager& self, const BackendError&) { self.show(self.loginHidePanel_, false); });
}

void LoginManager::setDisplayName(const std::string& name) {
  callBackend(
      *this, "display name", UpdateDisplayNameRequest{name},
      [](LoginManager& self, const UpdateDisplayNameReply&) { self.writeFirstPlayerData(); },
      [](LoginManager& self, const BackendError& e) {
        if (e.code == BackendErrorCode::NameNotAvailable) self.notify("Name is exis");
        // Any refusal gives the player the confirm button back.
        self.show(self.loginHidePanel_, false);
      });
}

// Has to succeed before the profile is read again, because playerDataRead stops at an account
// without data.
void LoginManager::writeFirstPlayerData() {
  callBackend(
      *this, "first player data", UpdatePlayerDataRequest{kFirstPlayerData},
      [](LoginManager& self, const UpdatePlayerDataReply&) {
        // The profile now has its name: the sign-in goes on from there.
        callBackend(self, "player profile", GetPlayerProfileRequest{},
                    [](LoginManager& s, const PlayerProfileReply& p) { s.profileRead(p); });
      },
      [](LoginManager& self, const BackendError&) { self.show(self.loginHidePanel_, false); });
}

// ---------------------------------------------------------------- home

void LoginManager::NextScene() {
  waitingCatalogue_ = true;
  startRoutine(WaitLoadHomeScene());
}

Routine LoginManager::WaitLoadHomeScene() {
  // Unscaled time keeps the deadline running even while game time is stopped: a wait begun at 40 s
  // gives up at 55 s.
  const double giveUpAt = world().time().unscaledTime + kCatalogueWaitSeconds;
  co_await Until([this, giveUpAt] { return loadedCategory || world().time().unscaledTime >= giveUpAt; });
  // Until ends for either reason, so the flag is tested again. On a timeout waitingCatalogue_
  // stays true, which lets a retry resume here.
  if (!loadedCategory) {
    world().log().warn("login: no catalogue after {} s", kCatalogueWaitSeconds);
    noInternet();
    co_return;
  }
  waitingCatalogue_ = false;
  co_await Seconds(kHomeDelaySeconds);
  world().loadSceneAsync(kHomeScene);
}

// ---------------------------------------------------------------- widgets

void LoginManager::show(const Ref<GameObject>& object, bool shown) {
  if (GameObject* o = object.get()) o->setActive(shown);
}

void LoginManager::notify(std::string text) {
  if (ui::Text* t = txtNotifical_.get()) t->setText(std::move(text));
}

}  // namespace skirmish
