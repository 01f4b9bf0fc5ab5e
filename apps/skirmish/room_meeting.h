#pragma once
// How one online `sim` client meets the others in a named room: it joins the room,
// creates it when it does not exist (and joins after all when its create loses the race
// to another client's), and once the room holds the players it waits for, hands their
// actor numbers to `ready` (inside the delivery that completed the room, so the match is
// prepared before the master's scene load reaches this client).

#include <functional>
#include <string>
#include <vector>

#include "platform/realtime/realtime_client.h"

namespace skirmish {

class RoomMeeting final : public RealtimeListener {
 public:
  using Ready = std::function<void(const std::vector<int>& actors)>;
  // The created room keeps a left player's place this long, as the lobby's rooms do.
  static constexpr int kPlayerTtlMs = 20000;

  RoomMeeting(RealtimeClient& net, std::string room, int players, Ready ready);
  ~RoomMeeting() override;
  RoomMeeting(const RoomMeeting&) = delete;
  RoomMeeting& operator=(const RoomMeeting&) = delete;

  // Starts the connect; a failure here means it could not even start.
  Status start();
  bool ready() const { return ready_; }
  // Why the meeting failed; empty while it may still succeed.
  const std::string& problem() const { return problem_; }

  void onConnectedToMaster() override;
  void onDisconnected(std::string_view cause) override;
  void onJoinedRoom() override;
  void onCreateRoomFailed(int code, std::string_view message) override;
  void onJoinRoomFailed(int code, std::string_view message) override;
  void onPlayerEntered(const NetPlayer& player) override;

 private:
  void join();
  void create();
  void checkFull();
  void fail(std::string why);

  RealtimeClient& net_;
  std::string room_;
  int players_;
  Ready onReady_;
  bool ready_ = false;
  std::string problem_;
};

}  // namespace skirmish
