/*
 * Ties an object to the world's RealtimeClient: it registers the view, routes named messages to
 * handlers, and glides a remotely owned transform towards the last pose received. writeSync fills
 * an entry from the current state; readSync stores the target pose and the speeds to reach it, and
 * update takes one step per frame. In a world without a client, registration is skipped, sending
 * fails and the view counts as local.
 */
#include "platform/realtime/network_view.h"

#include <cmath>

#include "platform/engine/assets.h"
#include "platform/engine/game_object.h"
#include "platform/engine/world.h"
#include "platform/realtime/realtime_client.h"

namespace skirmish {

void NetworkView::configure(ConfigReader& config) {
  Component::configure(config);
  config.get("viewId", configuredId_);
  if (config.has("viewId") && !isSceneViewId(configuredId_)) {
    config.fail("viewId", "a scene view id is 1 to 999");
  }
  config.get("synchronize", synchronize_);
  config.get("observeTransform", observeTransform_);
  config.get("observedValues", observedCount_);
  // The count bounds the loops over observed_, a fixed array, so a refused setting becomes 0
  // instead of staying out of range.
  if (observedCount_ < 0 || observedCount_ > static_cast<int>(WireLimits::kMaxObservedValues)) {
    config.fail("observedValues", "0 to 4 observed values");
    observedCount_ = 0;
  }
  config.get("teleportDistance", teleportDistance_);
}

RealtimeClient* NetworkView::client() const { return world().system<RealtimeClient>(); }

void NetworkView::awake() {
  if (RealtimeClient* c = client()) c->registerView(*this);
}

void NetworkView::onDestroy() {
  if (RealtimeClient* c = client(); c != nullptr && registered_) c->unregisterView(*this);
  registered_ = false;
}

// The old registration is dropped while viewId_ still holds the old id; only then is the id
// cleared and the view registered again.
void NetworkView::setSceneViewId(int viewId) {
  RealtimeClient* c = client();
  if (c != nullptr && registered_) c->unregisterView(*this);
  registered_ = false;
  configuredId_ = viewId;
  viewId_ = kNoView;
  if (c != nullptr) c->registerView(*this);
}

// Sets registered_ directly instead of calling registerView, so that onDestroy still unregisters
// the view.
void NetworkView::assignSpawned(int viewId, ActorNumber owner) {
  viewId_ = viewId;
  owner_ = owner;
  registered_ = true;
}

// A scene view keeps kNoActor in owner_, so its owner is looked up on each call and follows a
// change of master without any update here.
ActorNumber NetworkView::ownerActor() const {
  if (owner_ != kNoActor) return owner_;
  const RealtimeClient* c = client();
  return c != nullptr && c->inRoom() ? c->masterActor() : kNoActor;
}

bool NetworkView::isMine() const {
  const RealtimeClient* c = client();
  if (c == nullptr || !c->inRoom()) return true;
  return ownerActor() == c->localActor();
}

Status NetworkView::rpcArgs(std::string_view name, MessageTarget target, std::span<const NetArg> args) {
  RealtimeClient* c = client();
  if (c == nullptr) return Status::failure("the world has no realtime client");
  return c->sendRpc(*this, name, target, args);
}

void NetworkView::setHandler(Component& owner, std::string name, Handler handler) {
  handlers_[std::move(name)] = Entry{Ref<Component>(owner), std::move(handler)};
}

bool NetworkView::handles(std::string_view name) const {
  auto it = handlers_.find(name);
  return it != handlers_.end() && it->second.owner.alive();
}

// An entry stays in the map after its owner dies, hence the check on each call. True means the
// handler was called, even if its typed wrapper then rejected the arguments.
bool NetworkView::dispatch(std::string_view name, std::span<const NetArg> args, const MessageInfo& info) {
  auto it = handlers_.find(name);
  if (it == handlers_.end() || !it->second.owner.alive()) return false;
  // Copy: the handler may replace itself.
  Handler handler = it->second.handler;
  handler(args, info);
  return true;
}

void NetworkView::argumentMismatch(std::string_view name, std::span<const NetArg> args, std::size_t expected) const {
  std::string got;
  for (const NetArg& a : args) {
    if (!got.empty()) got += ", ";
    got += netTypeName(netTypeOf(a));
  }
  world().log().warn("message '{}' on view {} dropped: {} arguments expected, got ({})", name, viewId_, expected, got);
}

void NetworkView::setObservedValue(int index, float value) {
  if (index >= 0 && index < observedCount_) observed_[static_cast<std::size_t>(index)] = value;
}

float NetworkView::observedValue(int index) const {
  return index >= 0 && index < observedCount_ ? observed_[static_cast<std::size_t>(index)] : 0.0f;
}

void NetworkView::writeSync(SyncEntry& out) const {
  out.viewId = viewId_;
  const Transform& t = transform();
  out.position = observeTransform_ ? t.localPosition() : Vec3(0.0f);
  out.rotation = observeTransform_ ? t.localRotation() : kIdentityRotation;
  out.valueCount = static_cast<std::uint8_t>(observedCount_);
  for (int i = 0; i < observedCount_; ++i) out.values[i] = observed_[i];
}

// Observed values are copied before the early return, so they arrive even when the transform is
// not synchronised. A gap of 2 units with an interval of 0.1 s gives a speed_ of 20 units per
// second.
void NetworkView::readSync(const SyncEntry& in, float interval) {
  for (int i = 0; i < observedCount_ && i < in.valueCount; ++i) observed_[i] = in.values[i];
  if (!observeTransform_ || !synchronize_) return;
  Transform& t = transform();
  const float distance = glm::length(in.position - t.localPosition());
  targetPosition_ = in.position;
  targetRotation_ = glm::normalize(in.rotation);
  // The first pose has nothing to glide from, and a gap of 5 units exceeds the default distance of
  // 4: both jump, and the speeds of an earlier glide are cleared.
  if (!hasTarget_ || distance > teleportDistance_) {
    t.setLocalPosition(targetPosition_);
    t.setLocalRotation(targetRotation_);
    speed_ = 0.0f;
    turnSpeed_ = 0.0f;
  } else {
    // Cover the gap by the time the next update is due.
    speed_ = distance / interval;
    const float angle = glm::degrees(glm::angle(glm::inverse(t.localRotation()) * targetRotation_));
    turnSpeed_ = angle / interval;
  }
  hasTarget_ = true;
}

void NetworkView::update() {
  if (!hasTarget_ || !synchronize_ || !observeTransform_ || isMine()) return;
  Transform& t = transform();
  const float dt = world().time().deltaTime;
  t.setLocalPosition(moveTowards(t.localPosition(), targetPosition_, speed_ * dt));
  const Quat from = t.localRotation();
  const float angle = glm::degrees(glm::angle(glm::inverse(from) * targetRotation_));
  // Snaps when this frame's step covers the rest; the small-angle test also keeps the division
  // below away from zero. With 10 degrees left at 100 degrees per second and a dt of 0.02, the
  // step is 2 degrees and slerp gets 0.2.
  if (angle <= turnSpeed_ * dt || angle < 1e-3f) {
    t.setLocalRotation(targetRotation_);
  } else {
    t.setLocalRotation(glm::slerp(from, targetRotation_, turnSpeed_ * dt / angle));
  }
}

}  // namespace skirmish
