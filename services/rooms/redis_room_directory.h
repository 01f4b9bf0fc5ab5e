#pragma once
// The room directory of several room servers in Redis (hiredis). Each server keeps one
// record, "skirmish:server:ADDRESS" = {"address", "rooms", "peers"}, and each room name
// it holds, "skirmish:room:REGION:NAME" = ADDRESS, all with a time to live that refresh()
// renews (call it every fifth of the time to live): a server that dies leaves the
// directory within that time. A name is claimed with SET NX, so of two servers claiming
// one name only one gets it. Names and addresses travel as bound arguments.
//
// Calls block the server's loop for one round trip (a 500 ms bound each); a directory
// that cannot be reached refuses claims and is connected again at the next call. Calls
// are serialised: the I/O threads claim names while the main loop refreshes.

#include <hiredis/hiredis.h>
#include <spdlog/logger.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "common/result.h"
#include "platform/realtime/room_directory.h"

namespace skirmish {

struct RedisDirectorySettings {
  std::string endpoint;       // "HOST:PORT" of the Redis server
  std::string serverAddress;  // "HOST:PORT" clients reach this room server at
  std::chrono::milliseconds timeToLive{10000};
};

class RedisRoomDirectory final : public RoomDirectory {
 public:
  // Connects and writes this server's record. Fails naming the endpoint.
  static Result<std::unique_ptr<RedisRoomDirectory>> connect(RedisDirectorySettings settings,
                                                             std::shared_ptr<spdlog::logger> log);
  ~RedisRoomDirectory() override;
  RedisRoomDirectory(const RedisRoomDirectory&) = delete;
  RedisRoomDirectory& operator=(const RedisRoomDirectory&) = delete;

  RoomClaim claim(std::string_view region, std::string_view name) override;
  void release(std::string_view region, std::string_view name) override;
  std::string holderElsewhere(std::string_view region, std::string_view name) override;

  // Renews this server's record (with its counts) and every name it holds.
  void refresh(std::size_t rooms, std::size_t peers);
  // Removes this server's record and gives back every name (a clean stop).
  void withdraw();

 private:
  RedisRoomDirectory(RedisDirectorySettings settings, std::shared_ptr<spdlog::logger> log)
      : settings_(std::move(settings)), log_(std::move(log)) {}
  bool reachable();
  // Runs one command (hiredis format, values as %b); null when the link failed.
  redisReply* command(const char* format, ...);
  std::string roomKey(std::string_view region, std::string_view name) const;
  void releaseKey(std::string key);  // a copy: the held entry goes first

  RedisDirectorySettings settings_;
  std::shared_ptr<spdlog::logger> log_;
  std::mutex mutex_;  // guards the context and the held names
  redisContext* context_ = nullptr;
  std::set<std::string> held_;  // room keys
};

}  // namespace skirmish
