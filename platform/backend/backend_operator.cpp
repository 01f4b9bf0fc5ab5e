/*
 * Carries out an operator's look-ups and edits on a store, one transaction per store access.
 * Arguments that can be judged alone are checked first, before a transaction is opened. Then
 * transact confirms the project and runs the method's lambda, which makes the checks that depend
 * on stored rows ahead of its first write. A refusal at either stage comes back as a BackendError
 * in place of the value.
 */
#include "platform/backend/backend_operator.h"

#include "platform/backend/secure_random.h"
#include "platform/backend/store_transaction_retry.h"
#include "platform/backend/validation.h"

namespace skirmish {

namespace {

using Kind = StoreTransaction::Kind;
using Code = BackendErrorCode;

}  // namespace

// The project check shares the transaction with `body`, so both look at the store under the same
// transaction. An empty projectId skips the check; projects() passes one because it concerns no
// single project.
template <class T, class Body>
BackendResult<T> BackendOperator::transact(Kind kind, std::string_view projectId, Body&& body) {
  return runTransaction<T>(store_, kind, [&]() -> BackendResult<T> {
    if (!projectId.empty() && !store_.hasProject(projectId)) {
      std::string known;
      for (const auto& p : store_.projectIds()) known += (known.empty() ? "" : ", ") + p;
      return backendError(Code::UnknownProject,
                          "unknown project " + inQuotes(projectId) + " (the store has " + known + ")");
    }
    return body();
  });
}

BackendResult<std::vector<std::string>> BackendOperator::projects() {
  return transact<std::vector<std::string>>(
      Kind::Read, {}, [&]() -> BackendResult<std::vector<std::string>> { return store_.projectIds(); });
}

BackendResult<std::string> BackendOperator::newestProject() {
  auto all = projects();
  if (!all) return all.error();
  // back() on an empty vector is undefined, so a store without projects has to be refused first.
  if (all->empty()) return backendError(Code::UnknownProject, "the store has no projects");
  return all->back();
}

BackendResult<std::map<std::string, std::string>> BackendOperator::titleData(std::string_view projectId) {
  using Map = std::map<std::string, std::string>;
  return transact<Map>(Kind::Read, projectId, [&]() -> BackendResult<Map> { return store_.titleData(projectId); });
}

BackendResult<std::string> BackendOperator::setTitleValue(std::string_view projectId, std::string_view key,
                                                          std::string_view value) {
  if (Status s = checkTitleValue(key, value); !s) return invalidRequest(s);
  return transact<std::string>(Kind::Write, projectId, [&]() -> BackendResult<std::string> {
    store_.setTitleValue(projectId, key, value);
    return std::string(value);
  });
}

BackendResult<std::vector<CatalogueItem>> BackendOperator::catalogue(std::string_view projectId) {
  using Items = std::vector<CatalogueItem>;
  return transact<Items>(Kind::Read, projectId, [&]() -> BackendResult<Items> { return store_.catalogue(projectId); });
}

BackendResult<CatalogueItem> BackendOperator::setCatalogueItem(std::string_view projectId, std::string_view itemId,
                                                               const CatalogueItemChange& change) {
  if (Status s = checkPlainId(itemId, "ItemId"); !s) return invalidRequest(s);
  return transact<CatalogueItem>(Kind::Write, projectId, [&]() -> BackendResult<CatalogueItem> {
    // Starts from the stored item, or from a blank one that carries only its id, and lays the
    // present fields of the change over it. Reading and writing in one write transaction keeps the
    // untouched fields as they were read.
    CatalogueItem item =
        store_.catalogueItem(projectId, itemId).value_or(CatalogueItem{std::string(itemId), {}, {}, {}, {}, {}});
    if (change.itemClass) item.itemClass = *change.itemClass;
    if (change.displayName) item.displayName = *change.displayName;
    if (change.description) item.description = *change.description;
    if (change.tags) item.tags = *change.tags;
    // Removal comes before setting, so a change with both removeCoinPrice and a coinPrice of 50
    // leaves the item priced at 50 coins.
    if (change.removeCoinPrice) item.prices.erase(std::string(kCoins));
    if (change.coinPrice) item.prices[std::string(kCoins)] = *change.coinPrice;
    if (change.diamondPrice) item.prices[std::string(kDiamonds)] = *change.diamondPrice;
    // The merged item is checked, not the change: a lone new description is enough for a complete
    // stored item but not for a new one. Nothing has been written yet at this point.
    if (Status s = checkCatalogueItem(item); !s) return invalidRequest(s);
    store_.putCatalogueItem(projectId, item);
    return item;
  });
}

BackendResult<std::string> BackendOperator::createPlayer(std::string_view projectId, std::string_view deviceId,
                                                         std::string_view displayName,
                                                         const std::map<std::string, std::string>& playerData) {
  if (Status s = checkIdentity(deviceId, "device id"); !s) return invalidRequest(s);
  if (Status s = checkDisplayName(displayName); !s) return invalidRequest(s);
  // Every entry is checked before the transaction opens, so one bad value refuses the whole player
  // rather than leaving out that entry.
  for (const auto& [key, value] : playerData) {
    if (Status s = checkDataKey(key); !s) return invalidRequest(s);
    if (Status s = checkDataValue(key, value); !s) return invalidRequest(s);
  }
  return transact<std::string>(Kind::Write, projectId, [&]() -> BackendResult<std::string> {
    // The store is given the digest, not the device id itself; a sign-in finds the account only by
    // the same digest.
    const Digest idDigest = sha256(deviceId);
    if (store_.accountForIdentity(projectId, IdentityKind::Device, idDigest)) {
      return invalidRequest(Status::failure("that device id has an account in this project already"));
    }
    if (store_.accountWithName(projectId, displayName)) {
      return backendError(Code::NameNotAvailable, "Name not available");
    }
    std::string accountId;
    // Draws again while the id is taken. account() is not limited to a project, so the new id
    // differs from those of all projects in the store.
    do {
      accountId = randomId();
    } while (store_.account(accountId));
    // The account goes in first because the identity and the player data refer to it by id. The
    // three empty fields mean that no daily reward, video reward or match grant has been given
    // yet.
    store_.insertAccount(
        AccountRecord{accountId, std::string(projectId), std::string(displayName), clock_.now(), {}, {}, {}});
    store_.insertIdentity(projectId, IdentityKind::Device, idDigest, accountId);
    for (const auto& [key, value] : playerData) store_.setPlayerValue(accountId, key, value);
    return accountId;
  });
}

BackendResult<std::string> BackendOperator::findPlayer(std::string_view projectId, std::string_view nameOrAccountId) {
  return transact<std::string>(Kind::Read, projectId, [&]() -> BackendResult<std::string> {
    // An account id wins over a display name. account() also finds accounts of other projects;
    // such a match is passed over and the text is tried as a name in this project.
    if (auto account = store_.account(nameOrAccountId); account && account->projectId == projectId) {
      return account->accountId;
    }
    if (auto byName = store_.accountWithName(projectId, nameOrAccountId)) return *byName;
    return backendError(Code::AccountNotFound, "no player " + inQuotes(nameOrAccountId) +
                                                   " (neither an account id nor a display name) in " +
                                                   std::string(projectId));
  });
}

BackendResult<PlayerSummary> BackendOperator::player(std::string_view projectId, std::string_view accountId) {
  return transact<PlayerSummary>(Kind::Read, projectId, [&]() -> BackendResult<PlayerSummary> {
    auto account = store_.account(accountId);
    // An account of another project gets the same answer as one that does not exist.
    if (!account || account->projectId != projectId) {
      return backendError(Code::AccountNotFound, "no account " + inQuotes(accountId));
    }
    return PlayerSummary{*account, store_.balances(accountId), store_.inventory(accountId),
                         store_.playerData(accountId), store_.operatorGrants(accountId)};
  });
}

BackendResult<std::int64_t> BackendOperator::grant(std::string_view projectId, const OperatorGrant& grant) {
  if (Status s = checkCurrency(grant.currency); !s) return invalidRequest(s);
  // Bounding the amount both ways also keeps the sum below from overflowing: a balance within its
  // limits plus or minus kMaxBalance fits easily in 64 bits.
  if (grant.amount == 0 || grant.amount > kMaxBalance || grant.amount < -kMaxBalance) {
    return invalidRequest(
        Status::failure("the amount must be non-zero and at most " + std::to_string(kMaxBalance) + " either way"));
  }
  if (grant.reason.empty()) return invalidRequest(Status::failure("a reason is required"));
  if (Status s = checkDataValue("reason", grant.reason); !s) return invalidRequest(s);
  return transact<std::int64_t>(Kind::Write, projectId, [&]() -> BackendResult<std::int64_t> {
    // The lock must precede reading the balance. Otherwise two grants of 50 and 30 could both read
    // 100 and write 150 and 130, and one of them would be lost.
    store_.lockAccount(grant.accountId);
    auto account = store_.account(grant.accountId);
    if (!account || account->projectId != projectId) {
      return backendError(Code::AccountNotFound, "no account " + inQuotes(grant.accountId));
    }
    const std::int64_t balance = store_.balance(grant.accountId, grant.currency);
    const std::int64_t after = balance + grant.amount;
    // From a balance of 100, taking 100 leaves 0 and is allowed, while taking 150 would give -50
    // and is refused whole, not cut down to 100.
    if (after < 0 || after > kMaxBalance) {
      return backendError(Code::BalanceLimit, "the " + std::string(grant.currency) + " balance is " +
                                                  std::to_string(balance) + "; it must stay within 0 and " +
                                                  std::to_string(kMaxBalance));
    }
    store_.setBalance(grant.accountId, grant.currency, after);
    // Written in the same transaction as the balance, so neither exists without the other. The
    // record keeps the signed amount and the resulting balance, and copies the views because they
    // last only for the call.
    store_.insertOperatorGrant(OperatorGrantRecord{std::string(grant.accountId), std::string(grant.currency),
                                                   grant.amount, after, std::string(grant.reason),
                                                   std::string(grant.operatorName), clock_.now()});
    return after;
  });
}

}  // namespace skirmish
