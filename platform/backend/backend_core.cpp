/*
 * Answers backend requests from the store. A call first checks the fields of its request, then
 * withSession opens a transaction, resolves the ticket to an account, locks that account for a
 * write and runs the operation's body. Sign-in has no ticket yet, so it uses transact directly and
 * creates the session that later calls need. Bodies return refusals as error values and make their
 * checks before they change stored data. Expiry, the daily reward and the rate limits all go by
 * the injected clock.
 */
#include "platform/backend/backend_core.h"

#include <algorithm>

#include "platform/backend/secure_random.h"
#include "platform/backend/store_transaction_retry.h"
#include "platform/backend/validation.h"

namespace skirmish {

namespace {

using Kind = StoreTransaction::Kind;
using Code = BackendErrorCode;

constexpr std::size_t kTicketBytes = 32;  // 256 bits
// Hex takes two characters per byte, so a ticket has 64; authenticate does not hash anything
// longer.
constexpr std::size_t kMaxTicketLength = 2 * kTicketBytes;

// False when nothing was recorded yet. The end is exclusive: with an interval of 60 s, 59 s after
// the last grant is still within it and 60 s is not. A clock that went backwards also counts as
// within.
bool withinInterval(const std::optional<BackendTime>& last, BackendTime now, std::chrono::seconds interval) {
  return last && now - *last < interval;
}

// An empty list passes; selectKeys takes it as a request for everything.
Status checkKeys(const std::vector<std::string>& keys) {
  if (keys.size() > kMaxKeysPerRequest) {
    return Status::failure("at most " + std::to_string(kMaxKeysPerRequest) + " keys per request");
  }
  for (const auto& key : keys) {
    if (Status s = checkDataKey(key); !s) return s;
  }
  return Status::success();
}

// Without keys the whole map is returned. Otherwise a key that is not stored is left out without
// an error, and a key asked for twice gives one entry, since map::insert ignores the second.
std::map<std::string, std::string> selectKeys(std::map<std::string, std::string> all,
                                              const std::vector<std::string>& keys) {
  if (keys.empty()) return all;
  std::map<std::string, std::string> out;
  for (const auto& key : keys) {
    if (auto it = all.find(key); it != all.end()) out.insert(*it);
  }
  return out;
}

}  // namespace

BackendCore::BackendCore(std::unique_ptr<BackendStore> store, std::shared_ptr<const BackendClock> clock,
                         BackendCoreOptions options)
    : store_(std::move(store)), clock_(std::move(clock)), options_(options) {}

// If the store does not open, its status goes back to the caller and no core is built.
Result<std::unique_ptr<BackendCore>> BackendCore::open(const BackendStoreOptions& storeOptions,
                                                       std::shared_ptr<const BackendClock> clock,
                                                       BackendCoreOptions options) {
  auto store = BackendStore::open(storeOptions);
  if (!store) return store.status();
  return std::make_unique<BackendCore>(std::move(store).value(), std::move(clock), options);
}

// A body can run more than once, because a transaction that loses a conflict is run again. Bodies
// should therefore build their reply afresh and not consume captured request data.
template <class T, class Body>
BackendResult<T> BackendCore::transact(Kind kind, Body&& body) {
  return runTransaction<T>(*store_, kind, std::forward<Body>(body));
}

// The ticket is checked inside the same transaction as the body, and the body is skipped when that
// check fails. The kind must be Write for a body that changes data, as it also decides whether the
// account is locked.
template <class T, class Body>
BackendResult<T> BackendCore::withSession(std::string_view ticket, Kind kind, Body&& body) {
  return transact<T>(kind, [&]() -> BackendResult<T> {
    auto session = authenticate(ticket);
    if (!session) return session.error();
    // Taken before the body reads a balance or a grant time, so that two writes for one account do
    // not both decide from the same old value.
    if (kind == Kind::Write) store_->lockAccount(session->accountId);
    return body(session.value());
  });
}

// Sets lastAccountId_ only after all checks have passed; clearing it first keeps a failed call
// from being linked to the account of an earlier one.
BackendResult<BackendCore::Session> BackendCore::authenticate(std::string_view ticket) {
  lastAccountId_.clear();
  if (ticket.empty()) return backendError(Code::NotSignedIn, "Not signed in: sign in first");
  // Sessions are looked up by the SHA-256 of the ticket, the form in which signIn stores them. An
  // overlong ticket is handled as an unknown one.
  auto session = ticket.size() <= kMaxTicketLength ? store_->session(sha256(ticket)) : std::nullopt;
  if (!session) {
    return backendError(Code::NotSignedIn, "The session ticket is unknown; sign in again");
  }
  // The expiry time itself is already too late: a ticket that expires at 12:00:00 is refused at
  // 12:00:00.
  if (session->expires <= clock_->now()) {
    return backendError(Code::SessionExpired, "The session has expired; sign in again");
  }
  auto account = store_->account(session->accountId);
  if (!account) return backendError(Code::NotSignedIn, "The session's account is gone");
  lastAccountId_ = account->accountId;
  return Session{account->accountId, account->projectId};
}

// ---------------------------------------------------------------- sign-in

BackendResult<SignInReply> BackendCore::signIn(std::string_view projectId, IdentityKind kind, std::string_view id,
                                               bool create) {
  // Cleared before the checks, so a refused sign-in does not leave the account of an earlier call
  // here.
  lastAccountId_.clear();
  if (Status s = checkPlainId(projectId, "ProjectId"); !s) return invalidRequest(s);
  if (Status s = checkIdentity(id, kind == IdentityKind::Device ? "DeviceId" : "CustomId"); !s) {
    return invalidRequest(s);
  }
  // Needs a write transaction even for an existing account, because each successful sign-in stores
  // a new session.
  return transact<SignInReply>(Kind::Write, [&]() -> BackendResult<SignInReply> {
    if (!store_->hasProject(projectId)) {
      return backendError(Code::UnknownProject, "Unknown project " + inQuotes(projectId));
    }
    const BackendTime now = clock_->now();
    const Digest idDigest = sha256(id);
    SignInReply reply;
    // Two sign-ups of one id meet on the identity's key: the loser's transaction runs again
    // and signs in to the winner's account.
    if (auto existing = store_->accountForIdentity(projectId, kind, idDigest)) {
      reply.accountId = *existing;
      store_->lockAccount(reply.accountId);
    } else {
      if (!create) return backendError(Code::AccountNotFound, "User not found");
      // Draws another id while the random one is already taken.
      do {
        reply.accountId = randomId();
      } while (store_->account(reply.accountId));
      // The account goes in before the identity that refers to it.
      store_->insertAccount(AccountRecord{reply.accountId, std::string(projectId), {}, now, {}, {}, {}});
      store_->insertIdentity(projectId, kind, idDigest, reply.accountId);
      reply.newlyCreated = true;
    }
    lastAccountId_ = reply.accountId;
    // Only expired sessions go, so signing in on a second device leaves a valid session on the
    // first one working.
    store_->deleteExpiredSessions(reply.accountId, now);
    reply.sessionTicket = randomHex(kTicketBytes);
    reply.ticketExpires = now + options_.sessionLifetime;
    // The reply carries the plain ticket while the store receives only its hash, so a lost ticket
    // cannot be read back and needs a new sign-in.
    store_->insertSession(sha256(reply.sessionTicket), reply.accountId, reply.ticketExpires);
    return reply;
  });
}

BackendResult<SignInReply> BackendCore::call(std::string_view, const SignInWithDeviceIdRequest& r) {
  return signIn(r.projectId, IdentityKind::Device, r.deviceId, r.createAccount);
}

BackendResult<SignInReply> BackendCore::call(std::string_view, const SignInWithCustomIdRequest& r) {
  return signIn(r.projectId, IdentityKind::Custom, r.customId, r.createAccount);
}

// ---------------------------------------------------------------- profile and data

BackendResult<PlayerProfileReply> BackendCore::call(std::string_view ticket, const GetPlayerProfileRequest& r) {
  // An empty id stands for the caller's own account and skips the format check.
  if (!r.accountId.empty()) {
    if (Status s = checkPlainId(r.accountId, "AccountId"); !s) return invalidRequest(s);
  }
  return withSession<PlayerProfileReply>(
      ticket, Kind::Read, [&](const Session& s) -> BackendResult<PlayerProfileReply> {
        auto account = store_->account(r.accountId.empty() ? s.accountId : r.accountId);
        // An account of another project gets the same answer as one that does not exist, so the
        // reply does not reveal it.
        if (!account || account->projectId != s.projectId) {
          return backendError(Code::AccountNotFound, "User not found");
        }
        return PlayerProfileReply{account->accountId, account->displayName};
      });
}

BackendResult<UpdateDisplayNameReply> BackendCore::call(std::string_view ticket, const UpdateDisplayNameRequest& r) {
  if (Status s = checkDisplayName(r.displayName); !s) return invalidRequest(s);
  return withSession<UpdateDisplayNameReply>(ticket, Kind::Write,
                                             [&](const Session& s) -> BackendResult<UpdateDisplayNameReply> {
                                               auto holder = store_->accountWithName(s.projectId, r.displayName);
                                               // A name the caller already holds is no conflict, so
                                               // repeating the request succeeds.
                                               if (holder && *holder != s.accountId) {
                                                 return backendError(Code::NameNotAvailable, "Name not available");
                                               }
                                               store_->setDisplayName(s.accountId, r.displayName);
                                               return UpdateDisplayNameReply{r.displayName};
                                             });
}

BackendResult<UpdatePlayerDataReply> BackendCore::call(std::string_view ticket, const UpdatePlayerDataRequest& r) {
  if (r.data.size() > kMaxKeysPerRequest) {
    return invalidRequest(Status::failure("at most " + std::to_string(kMaxKeysPerRequest) + " keys per update"));
  }
  // All entries are checked before the transaction starts, so one bad entry refuses the whole
  // update with nothing written.
  for (const auto& [key, value] : r.data) {
    if (Status s = checkDataKey(key); !s) return invalidRequest(s);
    if (Status s = checkDataValue(key, value); !s) return invalidRequest(s);
  }
  return withSession<UpdatePlayerDataReply>(
      ticket, Kind::Write, [&](const Session& s) -> BackendResult<UpdatePlayerDataReply> {
        const auto current = store_->playerData(s.accountId);
        std::size_t keys = current.size();
        // Only keys that are not stored yet raise the count. With 5 stored keys, an update of 3 of
        // which 2 exist gives 6. An account at the limit can therefore still overwrite its values.
        for (const auto& entry : r.data) keys += current.count(entry.first) == 0 ? 1 : 0;
        if (keys > kMaxPlayerDataKeys) {
          return invalidRequest(
              Status::failure("player data may hold at most " + std::to_string(kMaxPlayerDataKeys) + " keys"));
        }
        for (const auto& [key, value] : r.data) store_->setPlayerValue(s.accountId, key, value);
        return UpdatePlayerDataReply{};
      });
}

BackendResult<GetPlayerDataReply> BackendCore::call(std::string_view ticket, const GetPlayerDataRequest& r) {
  if (Status s = checkKeys(r.keys); !s) return invalidRequest(s);
  return withSession<GetPlayerDataReply>(ticket, Kind::Read,
                                         [&](const Session& s) -> BackendResult<GetPlayerDataReply> {
                                           auto all = store_->playerData(s.accountId);
                                           // Null means the account has no data at all; an account
                                           // that has data but none of the requested keys gets an
                                           // empty map.
                                           if (all.empty()) return GetPlayerDataReply{std::nullopt};
                                           return GetPlayerDataReply{selectKeys(std::move(all), r.keys)};
                                         });
}

BackendResult<GetTitleDataReply> BackendCore::call(std::string_view ticket, const GetTitleDataRequest& r) {
  if (Status s = checkKeys(r.keys); !s) return invalidRequest(s);
  return withSession<GetTitleDataReply>(ticket, Kind::Read, [&](const Session& s) -> BackendResult<GetTitleDataReply> {
    // Title data belongs to the project of the session, so all its accounts read the same values.
    return GetTitleDataReply{selectKeys(store_->titleData(s.projectId), r.keys)};
  });
}

BackendResult<GetServerTimeReply> BackendCore::call(std::string_view ticket, const GetServerTimeRequest&) {
  // The time does not depend on the account, but a valid session is still required.
  return withSession<GetServerTimeReply>(ticket, Kind::Read, [&](const Session&) -> BackendResult<GetServerTimeReply> {
    return GetServerTimeReply{clock_->now()};
  });
}

// ---------------------------------------------------------------- economy

BackendResult<GetCatalogueReply> BackendCore::call(std::string_view ticket, const GetCatalogueRequest&) {
  return withSession<GetCatalogueReply>(ticket, Kind::Read, [&](const Session& s) -> BackendResult<GetCatalogueReply> {
    return GetCatalogueReply{store_->catalogue(s.projectId)};
  });
}

BackendResult<GetInventoryReply> BackendCore::call(std::string_view ticket, const GetInventoryRequest&) {
  return withSession<GetInventoryReply>(ticket, Kind::Read, [&](const Session& s) -> BackendResult<GetInventoryReply> {
    return GetInventoryReply{store_->inventory(s.accountId), store_->balances(s.accountId)};
  });
}

// A missing or unreadable value gives 0, which grantDiamonds takes as not configured and which
// cannot lower the maximum in grantMatchCoins. The 16-bit parse also keeps the result at 65535 or
// below.
std::int64_t BackendCore::titleNumber(std::string_view projectId, std::string_view key) {
  const auto text = store_->titleValue(projectId, key);
  return text ? parseUnsigned16(*text).value_or(0) : 0;
}

BackendResult<AddCurrencyReply> BackendCore::call(std::string_view ticket, const AddCurrencyRequest& r) {
  if (Status s = checkCurrency(r.currency); !s) return invalidRequest(s);
  // Zero passes here and is refused later: a match grant needs at least 1, and a diamond grant
  // must equal a configured amount that is not 0.
  if (r.amount < 0) return invalidRequest(Status::failure("Amount must not be negative"));
  // Each reason is tied to one currency. Only a match needs a token, which identifies it when the
  // request is repeated.
  if (r.reason == GrantReason::Match) {
    if (r.currency != kCoins) {
      return backendError(Code::GrantRefused, "a match pays coins (\"CO\") only");
    }
    if (Status s = checkPlainId(r.matchToken, "MatchToken"); !s) return invalidRequest(s);
  } else if (r.currency != kDiamonds) {
    return backendError(Code::GrantRefused, "daily and video rewards pay diamonds (\"DM\") only");
  }
  return withSession<AddCurrencyReply>(ticket, Kind::Write, [&](const Session& s) {
    return r.reason == GrantReason::Match ? grantMatchCoins(s, r) : grantDiamonds(s, r);
  });
}

// The token is looked up before the amount and the rate limit. A retry usually comes soon after
// the first try and would otherwise be answered RateLimited although its coins were paid. The last
// field of the reply is what this call added, hence 0 for a repeat.
BackendResult<AddCurrencyReply> BackendCore::grantMatchCoins(const Session& s, const AddCurrencyRequest& r) {
  const std::int64_t balance = store_->balance(s.accountId, kCoins);
  // A repeat of an applied token is a retry of a lost reply: answer, change nothing.
  if (store_->matchTokenApplied(s.accountId, r.matchToken)) {
    return AddCurrencyReply{std::string(kCoins), balance, 0};
  }
  // Title data can raise the limit but not push it below the two constants. If those were 100 and
  // 200, a title value of 150 would leave 200 and one of 300 would give 300.
  const std::int64_t limit =
      std::max({kImpostorCoinsPerMatch, kMinCoinsPerMatch, titleNumber(s.projectId, title_keys::kMaxCoinPerMatch)});
  if (r.amount < 1 || r.amount > limit) {
    return backendError(Code::GrantRefused, "a match pays from 1 to " + std::to_string(limit) + " coins");
  }
  const BackendTime now = clock_->now();
  // The account is dereferenced without a check because authenticate found it in this same
  // transaction.
  if (withinInterval(store_->account(s.accountId)->matchGrantAt, now, options_.matchGrantInterval)) {
    return backendError(Code::RateLimited, "coins for a match were granted less than " +
                                               std::to_string(options_.matchGrantInterval.count()) + " s ago");
  }
  // A grant that would pass the cap is refused whole, not paid in part; landing exactly on the cap
  // is allowed.
  if (balance + r.amount > kMaxBalance) {
    return backendError(Code::BalanceLimit, "the coin balance would pass " + std::to_string(kMaxBalance));
  }
  // Balance, token and grant time change in one transaction, so a token is not recorded without
  // its coins and a retry can rely on it.
  store_->setBalance(s.accountId, kCoins, balance + r.amount);
  store_->insertMatchToken(s.accountId, r.matchToken, r.amount, now);
  store_->setMatchGrantAt(s.accountId, now);
  return AddCurrencyReply{std::string(kCoins), balance + r.amount, r.amount};
}

// Serves both diamond rewards, which differ in the title key that sets the amount and in how
// repeats are held back: one claim per server day for the daily reward, a minimum interval for
// videos.
BackendResult<AddCurrencyReply> BackendCore::grantDiamonds(const Session& s, const AddCurrencyRequest& r) {
  const bool daily = r.reason == GrantReason::DailyReward;
  const std::string_view what = daily ? "the daily reward" : "a video reward";
  const std::int64_t configured =
      titleNumber(s.projectId, daily ? title_keys::kDiamondsDaily : title_keys::kDiamondPerAds);
  if (configured == 0) return backendError(Code::GrantRefused, std::string(what) + " is not configured");
  // The amount must match exactly, unlike the range for coins: with 10 configured, both 9 and 11
  // are refused.
  if (r.amount != configured) {
    return backendError(Code::GrantRefused, std::string(what) + " is " + std::to_string(configured) + " diamonds");
  }
  // Read once, so the day or time that is checked is also the one recorded below.
  const BackendTime now = clock_->now();
  const AccountRecord account = *store_->account(s.accountId);
  // Compares UTC calendar days, not 24 hours: a claim at 23:59 UTC allows the next one at 00:00.
  if (daily && account.dailyRewardDay == serverDay(now)) {
    return backendError(Code::AlreadyClaimed, "the daily reward of today was received already");
  }
  if (!daily && withinInterval(account.videoRewardAt, now, kVideoRewardInterval)) {
    return backendError(Code::RateLimited, "a video reward was granted less than " +
                                               std::to_string(kVideoRewardInterval.count()) + " s ago");
  }
  const std::int64_t balance = store_->balance(s.accountId, kDiamonds);
  if (balance + r.amount > kMaxBalance) {
    return backendError(Code::BalanceLimit, "the diamond balance would pass " + std::to_string(kMaxBalance));
  }
  store_->setBalance(s.accountId, kDiamonds, balance + r.amount);
  // Only the mark of the reward just paid is set, so a daily claim does not delay a video reward
  // or the other way round.
  if (daily)
    store_->setDailyRewardDay(s.accountId, serverDay(now));
  else
    store_->setVideoRewardAt(s.accountId, now);
  return AddCurrencyReply{std::string(kDiamonds), balance + r.amount, r.amount};
}

BackendResult<PurchaseItemReply> BackendCore::call(std::string_view ticket, const PurchaseItemRequest& r) {
  if (Status s = checkPlainId(r.itemId, "ItemId"); !s) return invalidRequest(s);
  if (Status s = checkCurrency(r.currency); !s) return invalidRequest(s);
  if (r.price < 0) return invalidRequest(Status::failure("Price must not be negative"));
  return withSession<PurchaseItemReply>(ticket, Kind::Write, [&](const Session& s) -> BackendResult<PurchaseItemReply> {
    const auto item = store_->catalogueItem(s.projectId, r.itemId);
    if (!item) {
      return backendError(Code::ItemNotFound, "item " + inQuotes(r.itemId) + " is not in the catalogue");
    }
    const auto price = item->price(r.currency);
    if (!price) {
      return backendError(Code::CurrencyNotAccepted,
                          "item " + inQuotes(r.itemId) + " cannot be bought with " + r.currency);
    }
    // The request carries the price the client expects. If the catalogue says otherwise the
    // purchase is refused, so the player is not charged an unexpected sum.
    if (*price != r.price) {
      return backendError(Code::PriceMismatch, "item " + inQuotes(r.itemId) + " costs " + std::to_string(*price) + " " +
                                                   r.currency + ", not " + std::to_string(r.price));
    }
    // Comes before the funds check, so repeating a purchase that went through reports AlreadyOwned
    // even when the balance no longer covers the price.
    if (store_->owns(s.accountId, r.itemId)) {
      return backendError(Code::AlreadyOwned, "item " + inQuotes(r.itemId) + " is owned already");
    }
    const std::int64_t balance = store_->balance(s.accountId, r.currency);
    // A balance equal to the price is enough and leaves 0; an item priced 0 can be had with an
    // empty balance.
    if (balance < *price) {
      return backendError(Code::InsufficientFunds,
                          "not enough " + r.currency + ": the balance is " + std::to_string(balance));
    }
    // The instance takes its class and name from the catalogue entry and keeps the currency and
    // price paid, so it describes the purchase by itself.
    ItemInstance bought{randomId(),    item->itemId, item->itemClass, item->displayName,
                        clock_->now(), r.currency,   *price};
    // The item and the debit belong to one transaction, so neither is kept without the other. The
    // reply moves from the instance only after the store has used it.
    store_->insertItem(s.accountId, bought);
    store_->setBalance(s.accountId, r.currency, balance - *price);
    return PurchaseItemReply{{std::move(bought)}, r.currency, balance - *price};
  });
}

// Asks the store directly, without a ticket or a transaction of this class.
Status BackendCore::checkHealth() { return store_->checkHealth(); }

}  // namespace skirmish
