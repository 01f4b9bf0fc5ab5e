#pragma once
// The arena's match-level message channel: one network view with the same id in every
// client's copy of the arena. Senders build the argument lists in their fixed order; each
// receiver checks who sent it (the master client referees) and what it carries, then
// forwards to the controller that owns the behaviour. Anything else is dropped and logged.

#include <string>
#include <string_view>

#include "platform/engine.h"
#include "platform/realtime.h"

namespace skirmish {

// Whether the message `name` comes from the master client, by the sender the service
// stamped; anything else is logged as dropped.
bool sentByMaster(World& world, std::string_view name, const MessageInfo& info);

class ArenaMessages : public Component {
 public:
  static ArenaMessages* instance(World& world) { return world.singleton<ArenaMessages>(); }

  void awake() override;
  void onDestroy() override;

  // --- match
  void OnThisLoaded(int mActor);
  void SendSpawnBot();
  void SendStartBattle();
  void SendEndGame();
  // --- capture the flag
  void SendSetVali(int team, int state);
  void SendOnAValiDone(int team);
  // --- payload
  void SendDeployPayload();
  // --- impostor
  void SendSetImposter(const std::string& lisImposter);
  void SendSettask(const std::string& listTask);
  void SendOnATaskDone(const std::string& id);
  void SendKillImpostor(int killerID, int deathID);
  void SendDiscord();
  void SendVotePhase();
  void SendVote(const std::string& mName, const std::string& otherName);
  void SendSkipVote(const std::string& name);
  void SendEndVote(int playerDeath);
  void SendDatBomb(float x, float y, float z, const std::string& id);
  void SendSetupEndGameImpostor(int teamWin);
  // --- robot waves (no sending method of their own elsewhere: these send on this view)
  void SendStartTimeLine();
  void SendSetStartBomb(bool state);
  void SendSetSpawnBot(bool state);
  void SendPlayAudio(int audio);
  void SendStartTank();
  void SendTankGo();

  NetworkView* view() const { return view_.get(); }
  // The message came from the master client (by its stamped sender); otherwise it is
  // logged as dropped.
  bool fromMaster(std::string_view name, const MessageInfo& info) const;

 private:
  template <class... A>
  void send(std::string_view name, MessageTarget target, const A&... args);
  // A message of a mode whose controller this arena does not have.
  void modeMissing(std::string_view name) const;
  void registerMatchMessages(NetworkView& view);
  void registerModeMessages(NetworkView& view);

  Ref<NetworkView> view_;
};

}  // namespace skirmish
