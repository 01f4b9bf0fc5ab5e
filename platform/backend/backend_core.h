#pragma once
// The backend's service core: every client operation of protocol.h, with the rules a
// client cannot bend. Sign-in hands out a random session ticket (256 bits, stored as its
// digest, valid `sessionLifetime`) that every other operation needs; prices come from the
// catalogue; grants are bounded by the remote configuration, by rate and by match tokens;
// each operation is one transaction, so it happens whole or not at all, and a refusal
// changes nothing.
//
// Transport-agnostic: the embedded client calls it in process (through dispatchJson),
// the HTTP service maps each operation to a route. Calls block on the store (a few
// milliseconds; a commit waits for the disk). One core serves one thread; several cores
// (in several threads or processes) may share one store file.

#include <chrono>
#include <memory>
#include <string_view>

#include "platform/backend/backend_clock.h"
#include "platform/backend/backend_error.h"
#include "platform/backend/backend_store.h"
#include "platform/backend/protocol.h"

namespace skirmish {

struct BackendCoreOptions {
  std::chrono::seconds sessionLifetime{std::chrono::hours(24)};
  // The least time between two match grants of one account.
  std::chrono::seconds matchGrantInterval{kMatchGrantInterval};
};

class BackendCore {
 public:
  BackendCore(std::unique_ptr<BackendStore> store, std::shared_ptr<const BackendClock> clock,
              BackendCoreOptions options = {});
  // Opens (creating and seeding when allowed) the store and makes a core over it.
  static Result<std::unique_ptr<BackendCore>> open(const BackendStoreOptions& store,
                                                   std::shared_ptr<const BackendClock> clock,
                                                   BackendCoreOptions options = {});

  // `ticket` is the session ticket of the sign-in reply; the two sign-ins ignore it.
  BackendResult<SignInReply> call(std::string_view ticket, const SignInWithDeviceIdRequest& r);
  BackendResult<SignInReply> call(std::string_view ticket, const SignInWithCustomIdRequest& r);
  BackendResult<PlayerProfileReply> call(std::string_view ticket, const GetPlayerProfileRequest& r);
  BackendResult<UpdateDisplayNameReply> call(std::string_view ticket, const UpdateDisplayNameRequest& r);
  BackendResult<UpdatePlayerDataReply> call(std::string_view ticket, const UpdatePlayerDataRequest& r);
  BackendResult<GetPlayerDataReply> call(std::string_view ticket, const GetPlayerDataRequest& r);
  BackendResult<GetTitleDataReply> call(std::string_view ticket, const GetTitleDataRequest& r);
  BackendResult<GetServerTimeReply> call(std::string_view ticket, const GetServerTimeRequest& r);
  BackendResult<GetCatalogueReply> call(std::string_view ticket, const GetCatalogueRequest& r);
  BackendResult<GetInventoryReply> call(std::string_view ticket, const GetInventoryRequest& r);
  BackendResult<AddCurrencyReply> call(std::string_view ticket, const AddCurrencyRequest& r);
  BackendResult<PurchaseItemReply> call(std::string_view ticket, const PurchaseItemRequest& r);

  // The store answers a trivial query (the health check).
  Status checkHealth();

  BackendStore& store() { return *store_; }
  // The account the last call signed in to or acted for; empty when it was refused before
  // its session was known (for a server's log, which must not show tickets).
  const std::string& lastAccountId() const { return lastAccountId_; }

 private:
  struct Session {
    std::string accountId;
    std::string projectId;
  };
  BackendResult<SignInReply> signIn(std::string_view projectId, IdentityKind kind, std::string_view id, bool create);
  BackendResult<Session> authenticate(std::string_view ticket);
  // Runs `body` in one transaction (see runTransaction).
  template <class T, class Body>
  BackendResult<T> transact(StoreTransaction::Kind kind, Body&& body);
  template <class T, class Body>
  BackendResult<T> withSession(std::string_view ticket, StoreTransaction::Kind kind, Body&& body);

  BackendResult<AddCurrencyReply> grantMatchCoins(const Session& s, const AddCurrencyRequest& r);
  BackendResult<AddCurrencyReply> grantDiamonds(const Session& s, const AddCurrencyRequest& r);
  std::int64_t titleNumber(std::string_view projectId, std::string_view key);

  std::unique_ptr<BackendStore> store_;
  std::shared_ptr<const BackendClock> clock_;
  BackendCoreOptions options_;
  std::string lastAccountId_;
};

}  // namespace skirmish
