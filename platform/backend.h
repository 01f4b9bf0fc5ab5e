#pragma once
// The game backend as game code sees it: accounts, display names, player data, remote
// configuration, server time, the item catalogue, inventories, coins ("CO") and diamonds
// ("DM"). The operations, their fields, limits and errors are in
// platform/backend/protocol.h; this is the client that sends them.
//
//   auto* backend = world.system<BackendClient>();
//   backend->call(GetInventoryRequest{},
//       [](const GetInventoryReply& r) { ... r.balances.at("CO") ... },
//       [&](const BackendError& e) { log.warn("Got error ...: {}", e.report()); });
//
// Every result arrives as exactly one callback, on the world's thread at the start of a
// later frame (never inside `call`), in the order the calls were made. Errors carry the
// texts the game reacts to ("User not found", "Name not available") in `message` and a
// line for the log in `report()`. The client keeps the session ticket of the last
// successful sign-in and sends it with every call made after that reply arrived (so make
// the next call from the sign-in's callback); the backend refuses calls without one
// (NotSignedIn) or with an expired one (SessionExpired: sign in again).
//
// A world holds its client as a system: `world.addSystem<BackendClient>(std::move(c))`.
// Results still pending when the client goes are dropped.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/backend/backend_core.h"
#include "platform/backend/backend_error.h"
#include "platform/backend/protocol.h"
#include "platform/engine/world.h"

namespace skirmish {

class BackendClient : public WorldSystem {
 public:
  std::string_view timingName() const override { return "backend"; }
  template <class Reply>
  using OnSuccess = std::function<void(const Reply&)>;
  using OnError = std::function<void(const BackendError&)>;

  BackendClient() : session_(std::make_shared<Session>()) {}

  // Sends one request of protocol.h. Either callback may be empty.
  template <class Request>
  void call(const Request& request, OnSuccess<typename Request::Reply> onSuccess, OnError onError);

  // The account of the last successful sign-in; empty before one.
  const std::string& accountId() const { return session_->accountId; }
  bool signedIn() const { return !session_->ticket.empty(); }
  // Forgets the session; later calls need a new sign-in.
  void signOut() { *session_ = Session{}; }

  // Whether the backend answers now (the connectivity probe's in-process check).
  virtual Status checkHealth() = 0;

 protected:
  // Carries one operation: its name, the session ticket (empty before a sign-in) and the
  // request's JSON. Must call `done` exactly once, on the world's thread between frames.
  virtual void send(std::string_view operation, const std::string& ticket, Json request,
                    std::function<void(BackendResult<Json>)> done) = 0;

 private:
  struct Session {
    std::string ticket;
    std::string accountId;
  };
  std::shared_ptr<Session> session_;
};

struct EmbeddedBackendOptions {
  // The store; empty: "backend.sqlite" in userDataFolder(profile).
  std::filesystem::path storeFile;
  std::string profile;
  // Seed files for a fresh store; empty: the world's assets folder's "config".
  std::filesystem::path seedFolder;
  BackendCoreOptions core;
};

// The backend in process: a service core on a local SQLite store, on the world's clock
// (virtual in a headless run, so a simulated match is paid as a real one would be). Each
// call runs the core at once (a few milliseconds; a write waits for the disk) and posts
// the result to the world.
class EmbeddedBackend final : public BackendClient {
 public:
  // Opens or creates the store; fails with a message naming the file.
  static Result<std::unique_ptr<EmbeddedBackend>> open(World& world, EmbeddedBackendOptions options = {});
  static std::filesystem::path defaultStoreFile(std::string_view profile);

  Status checkHealth() override;

 protected:
  void send(std::string_view operation, const std::string& ticket, Json request,
            std::function<void(BackendResult<Json>)> done) override;

 private:
  EmbeddedBackend(World& world, std::unique_ptr<BackendCore> core) : world_(world), core_(std::move(core)) {}

  World& world_;
  std::unique_ptr<BackendCore> core_;
};

// A reply that does not decode.
BackendError unreadableReply(std::string_view operation, const Status& problem);

template <class Request>
void BackendClient::call(const Request& request, OnSuccess<typename Request::Reply> onSuccess, OnError onError) {
  using Reply = typename Request::Reply;
  std::weak_ptr<Session> session = session_;
  send(Request::kOperation, session_->ticket, toJson(request),
       [session, onSuccess = std::move(onSuccess), onError = std::move(onError)](BackendResult<Json> result) {
         const auto live = session.lock();
         if (!live) return;
         if (!result) {
           BackendError error = result.error();
           error.operation = std::string(Request::kOperation);
           if (onError) onError(error);
           return;
         }
         Reply reply;
         if (Status s = fromJson(result.value(), reply); !s) {
           if (onError) onError(unreadableReply(Request::kOperation, s));
           return;
         }
         if constexpr (std::is_same_v<Reply, SignInReply>) {
           live->ticket = reply.sessionTicket;
           live->accountId = reply.accountId;
         }
         if (onSuccess) onSuccess(reply);
       });
}

}  // namespace skirmish
