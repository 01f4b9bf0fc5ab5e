#pragma once
// One client-side ENet host: the socket that the links of one or more EnetClientTransports
// share. A game client has one link; a load generator puts hundreds of links on a host.
// Every call happens on the thread that owns the host.

#include <cstddef>
#include <memory>

#include "common/result.h"
#include "platform/realtime/enet_library.h"

namespace skirmish {

class EnetClientTransport;

class EnetClientHost {
 public:
  // A host with room for `maxLinks` links. Fails when ENet cannot start or make a socket.
  static Result<std::shared_ptr<EnetClientHost>> create(std::size_t maxLinks = 1);
  ~EnetClientHost();
  EnetClientHost(const EnetClientHost&) = delete;
  EnetClientHost& operator=(const EnetClientHost&) = delete;

  // Sends what every link queued and hands what arrived to its link. Never blocks.
  // Cost: the packets moved.
  void service();
  // Sends what is queued without reading anything.
  void flush();

 private:
  friend class EnetClientTransport;
  explicit EnetClientHost(ENetHost* host) : host_(host) {}
  ENetHost* host_;
};

}  // namespace skirmish
