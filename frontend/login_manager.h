#pragma once
// The login scene's controller: checks the connection, signs in without a password on the
// device's identity, searching the backend projects (old, new, newest) for the account,
// lets a new player pick a display name, loads profile, player data, remote configuration,
// catalogue and inventory into RunState, then loads the home scene.
//
// Settings: {"type": "LoginManager", "projectIds": ["skirmish-old", "skirmish-new",
// "skirmish-newest"] (default: assets/config/projects.json), "isBuild": true,
// "developmentId": "...", "username": "Canvas/LoginPanel/InputName", "loginPanel": ...,
// "loginHidePanel": ..., "txtNotifical": ..., "noInternetPanel": ...}.
// Scene buttons call `_Retry` (the no-internet panel) and `_CreateUser` (name confirm).
//
// Sign-in state that outlives the scene (`fistTime`, `logined`, the daily reward check)
// lives in RunState.

#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/engine.h"
#include "platform/ui.h"

namespace skirmish {

class LoginManager final : public Component {
 public:
  static LoginManager* instan(World& world) { return world.singleton<LoginManager>(); }

  void configure(ConfigReader& config) override;
  void awake() override;
  void start() override;
  bool invokeMethod(std::string_view method) override;

  // Retry button of the no-internet panel: hide it, check the connection again.
  void _Retry();
  // Name confirm button.
  void _CreateUser();
  // Waits for the catalogue, then 3.2 s, then loads the home scene.
  void NextScene();

  // The projects' search bound for a sign-in on `date`: 1 before September 2021, else 2.
  static int maxProjectIndexOn(const World::Date& date);

  std::string diviceID;
  bool isBuild = true;
  bool newMethodLogin = false;
  bool loadedCategory = false;
  std::vector<std::string> projectIds;
  int maxProjectIndex = 0;
  int currentProjectIndex = 0;
  // The project signed in to now.
  const std::string& project() const { return project_; }

  static constexpr double kCatalogueWaitSeconds = 15.0;  // real time, then the no-internet panel
  static constexpr float kHomeDelaySeconds = 3.2f;

 private:
  void probe();
  void connected();
  void signInWithDeviceId();
  void signInWithCustomId();
  void signedIn(const SignInReply& reply);
  void profileRead(const PlayerProfileReply& profile);
  void nextProject();
  void showNameEntry();
  void signInFailed(const BackendError& error);
  void setDisplayName(const std::string& name);
  void writeFirstPlayerData();
  void playerDataRead(const GetPlayerDataReply& reply);
  void storeTitleKey();
  void warnIfUnsaved();
  void noInternet();
  void show(const Ref<GameObject>& object, bool shown);
  void notify(std::string text);
  Routine WaitLoadHomeScene();

  std::string developmentId_;
  std::string project_;
  bool waitingCatalogue_ = false;  // signed in; a retry asks for the catalogue again
  Ref<ui::InputField> username_;
  Ref<GameObject> loginPanel_;
  Ref<GameObject> loginHidePanel_;
  Ref<ui::Text> txtNotifical_;
  Ref<GameObject> noInternetPanel_;
};

}  // namespace skirmish
