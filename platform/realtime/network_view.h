#pragma once
// A network view: the component that makes an object one object across the clients of a
// room. It has a view id (the same on every client), an owner, named messages, and may
// have its transform (plus a few values) synchronised from the owner to the others.
//
// Settings (scene or template JSON):
//   "viewId": int 1..999     scene views only: the id, the same in every client's scene;
//                            spawned views get theirs from their owner's range
//   "synchronize": bool      send/receive the position sync (default true)
//   "observeTransform": bool include the local position and rotation (default true)
//   "observedValues": int    0..4 extra floats a component fills (aim, a turret head)
//   "teleportDistance": float receivers jump instead of gliding when further (default 4)
//
// A scene view belongs to the master client, and passes to the new master when the
// master leaves; a spawned view belongs to the client that spawned it. Put the view
// before components that ask for ownership in their awake.

#include <array>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>

#include "platform/engine/component.h"
#include "platform/realtime/realtime_types.h"

namespace skirmish {

class RealtimeClient;
class ConfigReader;

namespace detail {
template <class T>
struct ArgStorage {
  using type = T;
};
template <>
struct ArgStorage<std::string> {
  using type = std::string_view;
};
template <class T>
using ArgStorageT = typename ArgStorage<std::remove_cvref_t<T>>::type;

inline NetArg toNetArg(std::int32_t v) { return v; }
inline NetArg toNetArg(float v) { return v; }
inline NetArg toNetArg(bool v) { return v; }
inline NetArg toNetArg(std::string_view v) { return v; }
inline NetArg toNetArg(const std::string& v) { return std::string_view(v); }
inline NetArg toNetArg(const char* v) { return std::string_view(v); }
NetArg toNetArg(double) = delete;  // say 1.0f: the wire carries 32-bit floats
}  // namespace detail

class NetworkView final : public Component {
 public:
  using Handler = std::function<void(std::span<const NetArg> args, const MessageInfo& info)>;

  void configure(ConfigReader& config) override;
  void awake() override;
  void update() override;
  void onDestroy() override;

  // 0 until the view is registered (a scene view's id comes from its settings).
  int viewId() const { return viewId_; }
  bool isSceneView() const { return isSceneViewId(viewId_) && owner_ == kNoActor; }
  // The owning actor: the master client for a scene view; negative outside a room.
  ActorNumber ownerActor() const;
  // This client decides for the object. Outside a room (and not offline) everything
  // local is this client's.
  bool isMine() const;
  // Gives a view built in code its scene view id (1..999) and registers it.
  void setSceneViewId(int viewId);

  // --- messages
  // Sends a named message to the target; arguments are int32, float, bool or text.
  // Fails (and logs) outside a room or when a bound is broken.
  template <class... A>
  Status rpc(std::string_view name, MessageTarget target, const A&... args) {
    const std::array<NetArg, sizeof...(A)> list{detail::toNetArg(args)...};
    return rpcArgs(name, target, list);
  }
  Status rpcArgs(std::string_view name, MessageTarget target, std::span<const NetArg> args);

  // Receives the named message while `owner` lives; a second handler for a name
  // replaces the first. Raw form: the handler checks the arguments itself.
  void setHandler(Component& owner, std::string name, Handler handler);
  // Typed form: the message runs `fn(args..., info)` only when it carries exactly these
  // argument types (int, float, bool, std::string or std::string_view); otherwise it is
  // dropped and logged. A std::string_view argument lives for the call only.
  template <class... A, class F>
  void handle(Component& owner, std::string name, F fn) {
    std::string label = name;
    setHandler(
        owner, std::move(name),
        [this, label = std::move(label), fn = std::move(fn)](std::span<const NetArg> args, const MessageInfo& info) {
          if (!argsMatch<A...>(args, std::index_sequence_for<A...>{})) {
            argumentMismatch(label, args, sizeof...(A));
            return;
          }
          call<A...>(fn, args, info, std::index_sequence_for<A...>{});
        });
  }
  // A handler of that name is set and its owner lives.
  bool handles(std::string_view name) const;
  // Runs the handler of a message (the client calls this on delivery). False: no handler.
  bool dispatch(std::string_view name, std::span<const NetArg> args, const MessageInfo& info);

  // --- position sync
  bool synchronize() const { return synchronize_; }
  // Bots switch it off for a hero parented under its controller.
  void setSynchronize(bool on) { synchronize_ = on; }
  bool observeTransform() const { return observeTransform_; }
  void setObserveTransform(bool on) { observeTransform_ = on; }
  int observedValueCount() const { return observedCount_; }
  // The owner fills these; other clients read the latest received.
  void setObservedValue(int index, float value);
  float observedValue(int index) const;
  // Sync data as the client sends and receives it.
  void writeSync(SyncEntry& out) const;
  void readSync(const SyncEntry& in, float interval);

 private:
  friend class RealtimeClient;
  RealtimeClient* client() const;
  void assignSpawned(int viewId, ActorNumber owner);
  void argumentMismatch(std::string_view name, std::span<const NetArg> args, std::size_t expected) const;

  template <class... A, std::size_t... I>
  static bool argsMatch(std::span<const NetArg> args, std::index_sequence<I...>) {
    return args.size() == sizeof...(A) && (std::holds_alternative<detail::ArgStorageT<A>>(args[I]) && ...);
  }
  template <class... A, class F, std::size_t... I>
  static void call(F& fn, [[maybe_unused]] std::span<const NetArg> args, const MessageInfo& info,
                   std::index_sequence<I...>) {
    fn(std::remove_cvref_t<A>(std::get<detail::ArgStorageT<A>>(args[I]))..., info);
  }

  struct Entry {
    Ref<Component> owner;
    Handler handler;
  };

  int viewId_ = kNoView;
  int configuredId_ = kNoView;
  ActorNumber owner_ = kNoActor;  // spawned views; scene views follow the master
  bool registered_ = false;
  bool synchronize_ = true;
  bool observeTransform_ = true;
  int observedCount_ = 0;
  float teleportDistance_ = 4.0f;
  std::array<float, WireLimits::kMaxObservedValues> observed_{};
  std::map<std::string, Entry, std::less<>> handlers_;

  // Receiving side of the sync: glide towards the last received pose.
  bool hasTarget_ = false;
  Vec3 targetPosition_{0.0f};
  Quat targetRotation_{1.0f, 0.0f, 0.0f, 0.0f};
  float speed_ = 0.0f;      // units per second
  float turnSpeed_ = 0.0f;  // degrees per second
};

}  // namespace skirmish
