#pragma once
// The settings of `skirmish-rooms`: built-in defaults, then an optional JSON file, then
// the command line, each overriding the one before. Every setting has one entry in one
// table (room_server_settings.cpp) that both the file and the command line read.

#include <cstdint>
#include <string>
#include <vector>

#include "common/result.h"
#include "platform/realtime/room_service.h"

namespace CLI {
class App;
}

namespace skirmish {

struct RoomServerSettings {
  // Loopback unless asked: ENet carries no encryption.
  std::string bind = "127.0.0.1";
  int port = 5055;                   // 0: any free port (the one taken is logged)
  std::vector<std::string> regions;  // region codes served; empty: all of them
  RoomServiceLimits limits;
  int peers = 4095;           // links at once (ENet's most)
  int peerTimeoutMs = 10000;  // silence after which a peer counts as gone
  int peersPerAddress = 64;   // links from one IP address (players behind one NAT)
  // The socket's receive and send buffers: a frame's datagrams from every peer must fit
  // while a step runs (a thousand peers overflowed ENet's 256 KiB).
  int socketBufferBytes = 4 << 20;
  // Threads sending and receiving, each with a host of its own on the shared port.
  int ioThreads = 1;
  double countersIntervalSeconds = 10.0;
  // A room directory shared with other servers: "HOST:PORT" of a Redis server (empty:
  // none), the address clients reach this server at (empty: the one bound), and the time
  // to live of its entries.
  std::string redis;
  std::string advertise;
  int directoryTtlMs = 10000;
  std::string logLevel = "info";  // trace, debug, info, warn, error
};

// Adds every setting to `app` (with `--config FILE` for the JSON file) writing into
// `settings`; the file is read where it appears, before the other options.
void addRoomServerOptions(CLI::App& app, RoomServerSettings& settings);
// Applies the JSON object `text` (keys as the long options without "--", "-" as "_").
// Unknown keys and wrong types are refused, naming the key.
Status applySettingsJson(const std::string& text, RoomServerSettings& settings);
// Checks ranges and region codes after everything was read.
Status checkSettings(const RoomServerSettings& settings);

}  // namespace skirmish
