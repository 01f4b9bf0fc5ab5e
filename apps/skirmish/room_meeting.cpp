/*
 * Turns network callbacks into one of two results that the caller polls: the ready flag, or the
 * text of a problem. The connect callback starts a join, and a refusal either switches between
 * join and create or ends in fail(). Joining and every later arrival both lead to checkFull(),
 * which calls back once.
 */
#include "apps/skirmish/room_meeting.h"

#include <algorithm>

namespace skirmish {

RoomMeeting::RoomMeeting(RealtimeClient& net, std::string room, int players, Ready ready)
    : net_(net), room_(std::move(room)), players_(players), onReady_(std::move(ready)) {
  net_.addListener(*this);
}

RoomMeeting::~RoomMeeting() { net_.removeListener(*this); }

Status RoomMeeting::start() { return net_.connectUsingSettings(); }

void RoomMeeting::onConnectedToMaster() { join(); }

void RoomMeeting::join() {
  if (Status s = net_.joinRoom(room_); !s) fail(s.error());
}

void RoomMeeting::create() {
  RoomOptions options;
  options.maxPlayers = players_;
  options.playerTtlMs = kPlayerTtlMs;
  if (Status s = net_.createRoom(room_, options); !s) fail(s.error());
}

void RoomMeeting::onJoinRoomFailed(int code, std::string_view message) {
  if (code == static_cast<int>(ErrorCode::RoomNotFound)) return create();
  fail("cannot join room '" + room_ + "': " + std::string(message));
}

void RoomMeeting::onCreateRoomFailed(int code, std::string_view message) {
  if (code == static_cast<int>(ErrorCode::RoomExists)) return join();  // another client created it first
  fail("cannot create room '" + room_ + "': " + std::string(message));
}

void RoomMeeting::onJoinedRoom() { checkFull(); }

void RoomMeeting::onPlayerEntered(const NetPlayer& player) {
  (void)player;
  checkFull();
}

void RoomMeeting::onDisconnected(std::string_view cause) {
  if (!ready_) fail("disconnected from the room server: " + std::string(cause));
}

// With players_ = 3, counts of 1 and 2 return early and 3 goes on. ready_ is set before the
// callback, so a later arrival cannot prepare the match twice.
void RoomMeeting::checkFull() {
  if (ready_ || net_.roomPlayerCount() < players_) return;
  ready_ = true;
  std::vector<int> actors;
  for (const NetPlayer& p : net_.players()) actors.push_back(p.actor);
  std::sort(actors.begin(), actors.end());
  // Nobody else joins a match that has started.
  if (net_.isMasterClient()) (void)net_.setRoomOpen(false);
  onReady_(actors);
}

// The first reason is kept, so a disconnect that follows a refused join does not hide it.
void RoomMeeting::fail(std::string why) {
  if (problem_.empty()) problem_ = std::move(why);
}

}  // namespace skirmish
