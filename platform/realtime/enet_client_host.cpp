#include "platform/realtime/enet_client_host.h"

#include <algorithm>

#include "platform/realtime/enet_transport.h"

namespace skirmish {

Result<std::shared_ptr<EnetClientHost>> EnetClientHost::create(std::size_t maxLinks) {
  if (Status s = initializeEnet(); !s) return s;
  ENetHost* host = enet_host_create(nullptr, maxLinks, kEnetChannels, 0, 0);
  if (host == nullptr) return Result<std::shared_ptr<EnetClientHost>>::failure("cannot open a network socket");
  // Nothing a room server sends is larger; ENet's default would assemble 32 MiB.
  host->maximumPacketSize = kMaxBundleBytes;
  // A host shared by many links takes a burst of their bundles at once.
  if (maxLinks > 1) (void)setSocketBuffers(*host, static_cast<int>(std::min<std::size_t>(maxLinks, 128) * 32768));
  return std::shared_ptr<EnetClientHost>(new EnetClientHost(host));
}

// Every transport holds the host: none is left to detach.
EnetClientHost::~EnetClientHost() { enet_host_destroy(host_); }

void EnetClientHost::service() {
  ENetEvent event;
  while (enet_host_service(host_, &event, 0) > 0) {
    auto* link = event.peer != nullptr ? static_cast<EnetClientTransport*>(event.peer->data) : nullptr;
    switch (event.type) {
      case ENET_EVENT_TYPE_CONNECT:
        if (link != nullptr) link->linkUp();
        break;
      case ENET_EVENT_TYPE_RECEIVE:
        if (link != nullptr) link->received({event.packet->data, event.packet->dataLength});
        enet_packet_destroy(event.packet);
        break;
      case ENET_EVENT_TYPE_DISCONNECT:
        if (link != nullptr) link->linkLost();
        break;
      case ENET_EVENT_TYPE_NONE:
        break;
    }
  }
}

void EnetClientHost::flush() { enet_host_flush(host_); }

}  // namespace skirmish
