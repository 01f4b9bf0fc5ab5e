#pragma once
// What an operator may do to a store that no client may: edit the remote configuration
// and the catalogue, create players, and give or take currency with a recorded reason.
// Used by `skirmish admin`; never reachable through the client protocol. The same
// validation as for clients applies, each call is one transaction, and a refusal changes
// nothing.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/backend/backend_clock.h"
#include "platform/backend/backend_error.h"
#include "platform/backend/backend_store.h"

namespace skirmish {

struct PlayerSummary {
  AccountRecord account;
  std::map<std::string, std::int64_t> balances;
  std::vector<ItemInstance> inventory;
  std::map<std::string, std::string> playerData;
  std::vector<OperatorGrantRecord> operatorGrants;
};

// Fields of a catalogue item to change; absent ones keep their value. A new item needs
// a class, a display name and a "DM" price.
struct CatalogueItemChange {
  std::optional<std::string> itemClass;
  std::optional<std::string> displayName;
  std::optional<std::string> description;
  std::optional<std::vector<std::string>> tags;
  bool removeCoinPrice = false;              // the item can no longer be bought with coins
  std::optional<std::int64_t> coinPrice;     // "CO"
  std::optional<std::int64_t> diamondPrice;  // "DM"
};

// An operator's gift (or, negative, a take) of currency, with what the audit record keeps.
// The views are read during the call only.
struct OperatorGrant {
  std::string_view accountId;
  std::string_view currency;  // "CO" or "DM"
  std::int64_t amount = 0;    // non-zero; negative takes
  std::string_view reason;    // required
  std::string_view operatorName;
};

class BackendOperator {
 public:
  // Borrows both; they must outlive this.
  BackendOperator(BackendStore& store, const BackendClock& clock) : store_(store), clock_(clock) {}

  BackendResult<std::vector<std::string>> projects();
  // The project new accounts go to: the last in search order.
  BackendResult<std::string> newestProject();

  BackendResult<std::map<std::string, std::string>> titleData(std::string_view projectId);
  BackendResult<std::string> setTitleValue(std::string_view projectId, std::string_view key, std::string_view value);

  BackendResult<std::vector<CatalogueItem>> catalogue(std::string_view projectId);
  // Creates or changes one item; returns it as stored.
  BackendResult<CatalogueItem> setCatalogueItem(std::string_view projectId, std::string_view itemId,
                                                const CatalogueItemChange& change);

  // A new account signed in by `deviceId`, with a display name and player data; returns
  // its account id. Refused when the device id has an account or the name is taken.
  BackendResult<std::string> createPlayer(std::string_view projectId, std::string_view deviceId,
                                          std::string_view displayName,
                                          const std::map<std::string, std::string>& playerData);
  // An account id of the project, else the account holding that display name.
  BackendResult<std::string> findPlayer(std::string_view projectId, std::string_view nameOrAccountId);
  BackendResult<PlayerSummary> player(std::string_view projectId, std::string_view accountId);
  // Adds the grant's amount to the account's balance, which must stay within
  // [0, 2^31 - 1]; recorded with the reason and the operator's name. Returns the new balance.
  BackendResult<std::int64_t> grant(std::string_view projectId, const OperatorGrant& grant);

 private:
  template <class T, class Body>
  BackendResult<T> transact(StoreTransaction::Kind kind, std::string_view projectId, Body&& body);

  BackendStore& store_;
  const BackendClock& clock_;
};

}  // namespace skirmish
