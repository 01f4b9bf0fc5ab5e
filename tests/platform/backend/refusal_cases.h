/*
 * Builds a table of named cases, each pairing an optional setup with one request and the error
 * code that request must end in. The small helpers fill in requests so that a case shows just the
 * values that matter. Setup and request act on the same harness, setup first. The cases assume the
 * starting state described below and reuse tokens such as "m1", so each needs a harness on which
 * no other case has run.
 */
#pragma once
// The refusals every way of reaching the backend must give, each leaving the store as it
// was: one table over a harness, run on the core itself and through the HTTP client
// against the server. A harness `T` has a signed-in player "Alice" (`t.alice`) with 1000
// coins, 100 diamonds and the "spy_fedora", and "Bob" holds the name "Bob"; it offers
// `call(request)` and `callWith(ticket, request)` (the error, if any), `must(error)`,
// `give(accountId, currency, amount)` and `advance(seconds)` of its backend's clock. A
// harness on a real clock moves nothing: the other cases' moves stay inside the bound
// they test, and it skips the cases marked `movesClockPastADay`.

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/backend/backend_error.h"
#include "platform/backend/protocol.h"

namespace skirmish::test {

// The token is a parameter so that a case can send two distinct match grants, or one with no token
// at all.
inline AddCurrencyRequest matchCoins(std::int64_t amount, std::string token) {
  return AddCurrencyRequest{std::string(kCoins), amount, GrantReason::Match, std::move(token)};
}

// Diamond grants go out with an empty token, and the daily and video setups below rely on such
// grants being accepted.
inline AddCurrencyRequest diamonds(GrantReason reason, std::int64_t amount) {
  return AddCurrencyRequest{std::string(kDiamonds), amount, reason, {}};
}

// The price is what the client claims to pay. Several cases set it wrong on purpose to see it
// compared with the catalogue.
inline PurchaseItemRequest buy(std::string item, std::int64_t price, std::string_view currency) {
  return PurchaseItemRequest{std::move(item), price, std::string(currency)};
}

template <class T>
struct Refusal {
  // Names the case for whoever runs the table, so it should stay unique.
  std::string name;
  // Empty when the starting state is enough. Calling an empty std::function throws, so a runner
  // has to test it first.
  std::function<void(T&)> setup;
  // Gives back the error, or nothing if the request went through, which means the case has failed.
  std::function<std::optional<BackendError>(T&)> act;
  BackendErrorCode expected;
  bool movesClockPastADay = false;
};

template <class T>
std::vector<Refusal<T>> refusalCases() {
  using Code = BackendErrorCode;
  using namespace std::chrono_literals;
  // Where a limit is tested, the numbers sit just past it. The balance case adds kMaxBalance -
  // 1100 to Alice's 1000 coins, which leaves room for 100, so a grant of 101 is one too many. The
  // beanie costs 1500 against her 1000 coins. In the other cases the rest of the request is kept
  // valid where possible, so that the expected code can come from one cause only.
  return {
      {"ForgedPrice", {}, [](T& t) { return t.call(buy("spy_top_hat", 1, kCoins)); }, Code::PriceMismatch},
      {"PriceInTheWrongCurrency",
       {},
       [](T& t) { return t.call(buy("spy_top_hat", 1200, kDiamonds)); },
       Code::PriceMismatch},
      {"CoinsForADiamondOnlyItem",
       {},
       [](T& t) { return t.call(buy("crown_of_victory", 120, kCoins)); },
       Code::CurrencyNotAccepted},
      {"OwnedItem", {}, [](T& t) { return t.call(buy("spy_fedora", 650, kCoins)); }, Code::AlreadyOwned},
      {"NotEnoughCoins",
       {},
       [](T& t) { return t.call(buy("propeller_beanie", 1500, kCoins)); },
       Code::InsufficientFunds},
      {"UnknownItem", {}, [](T& t) { return t.call(buy("no_such_item", 0, kDiamonds)); }, Code::ItemNotFound},
      {"BadItemId", {}, [](T& t) { return t.call(buy("../../etc/passwd", 0, kDiamonds)); }, Code::InvalidRequest},
      {"UnknownCurrency", {}, [](T& t) { return t.call(buy("spy_top_hat", 1200, "GO")); }, Code::InvalidRequest},
      {"NegativePrice", {}, [](T& t) { return t.call(buy("spy_top_hat", -1200, kCoins)); }, Code::InvalidRequest},
      {"NegativeGrant", {}, [](T& t) { return t.call(matchCoins(-100, "m1")); }, Code::InvalidRequest},
      {"OversizedGrant", {}, [](T& t) { return t.call(matchCoins(401, "m1")); }, Code::GrantRefused},
      {"GrantWithoutToken", {}, [](T& t) { return t.call(matchCoins(100, "")); }, Code::InvalidRequest},
      {"SecondMatchGrantWithin30s",
       [](T& t) {
         // The second grant uses another token, so its refusal comes from the time between grants
         // and not from a repeated token. 29 seconds is one short of the interval in the case
         // name.
         t.must(t.call(matchCoins(100, "m1")));
         t.advance(29s);
       },
       [](T& t) { return t.call(matchCoins(100, "m2")); }, Code::RateLimited},
      {"CoinGrantPastTheBalanceLimit", [](T& t) { t.give(t.alice.accountId, kCoins, kMaxBalance - 1100); },
       [](T& t) { return t.call(matchCoins(101, "m1")); }, Code::BalanceLimit},
      {"GrantWithoutTicket", {}, [](T& t) { return t.callWith("", matchCoins(100, "m1")); }, Code::NotSignedIn},
      {"GrantWithAForgedTicket",
       {},
       [](T& t) { return t.callWith(std::string(64, 'a'), matchCoins(100, "m1")); },
       Code::NotSignedIn},
      {"GrantWithAnExpiredTicket", [](T& t) { t.advance(25h); }, [](T& t) { return t.call(matchCoins(100, "m1")); },
       Code::SessionExpired, true},
      {"CoinsAsADailyReward",
       {},
       [](T& t) {
         // 10 is the amount accepted as a daily reward in diamonds further down, so the currency
         // is the only thing wrong here.
         return t.call(AddCurrencyRequest{"CO", 10, GrantReason::DailyReward, {}});
       },
       Code::GrantRefused},
      {"DiamondsForAMatch",
       {},
       [](T& t) {
         // A token is given, so the refusal cannot be blamed on a missing one.
         return t.call(AddCurrencyRequest{"DM", 10, GrantReason::Match, "m1"});
       },
       Code::GrantRefused},
      {"DailyRewardOfTheWrongAmount",
       {},
       [](T& t) { return t.call(diamonds(GrantReason::DailyReward, 1000)); },
       Code::GrantRefused},
      {"SecondDailyRewardOfTheDay",
       [](T& t) {
         // must() makes sure the first claim succeeded; otherwise the second would not be a second
         // claim. From a clock at noon, 11 hours later is 23:00, still the same day.
         t.must(t.call(diamonds(GrantReason::DailyReward, 10)));
         t.advance(11h);
       },
       [](T& t) { return t.call(diamonds(GrantReason::DailyReward, 10)); }, Code::AlreadyClaimed},
      {"VideoRewardOfTheWrongAmount",
       {},
       [](T& t) { return t.call(diamonds(GrantReason::VideoReward, 6)); },
       Code::GrantRefused},
      {"SecondVideoRewardWithin30s",
       [](T& t) {
         // 5 is the accepted amount, where the case above is refused for 6, so only the 29-second
         // gap can stop the repeat.
         t.must(t.call(diamonds(GrantReason::VideoReward, 5)));
         t.advance(29s);
       },
       [](T& t) { return t.call(diamonds(GrantReason::VideoReward, 5)); }, Code::RateLimited},
      {"NameTaken", {}, [](T& t) { return t.call(UpdateDisplayNameRequest{"Bob"}); }, Code::NameNotAvailable},
      {"NameTooLong",
       {},
       [](T& t) { return t.call(UpdateDisplayNameRequest{"ABCDEFGHIJKLMNOPQ"}); },
       Code::InvalidRequest},
      {"NameWithAControlCharacter",
       {},
       [](T& t) { return t.call(UpdateDisplayNameRequest{"Ali\nce"}); },
       Code::InvalidRequest},
      {"EmptyName", {}, [](T& t) { return t.call(UpdateDisplayNameRequest{""}); }, Code::InvalidRequest},
      {"PlayerDataKeyWithASpace",
       {},
       [](T& t) {
         // The braces nest as request, map, then one key and value. Apart from the space, the key
         // has the form of the valid "day_last".
         return t.call(UpdatePlayerDataRequest{{{"day last", "1"}}});
       },
       Code::InvalidRequest},
      {"PlayerDataValueWithANul",
       {},
       [](T& t) {
         // The length of 3 is needed because a string built from the bare literal would end at the
         // NUL and hold just "1". The literal is split because "\02" would be read as a single
         // octal escape.
         return t.call(UpdatePlayerDataRequest{{{"day_last", std::string("1\0"
                                                                         "2",
                                                                         3)}}});
       },
       Code::InvalidRequest},
      {"PlayerDataPastTheKeyLimit",
       [](T& t) {
         // Four batches of 25 store 100 keys, and must() stops the case if one of them is refused,
         // so the later refusal is due to the total.
         for (int batch = 0; batch < 4; ++batch) {
           UpdatePlayerDataRequest r;
           // Numbering runs on across batches, from k0 to k99, so no key is overwritten and the
           // count really reaches 100.
           for (int i = 0; i < 25; ++i) r.data["k" + std::to_string(batch * 25 + i)] = "v";
           t.must(t.call(r));
         }
       },
       [](T& t) {
         // This name is not among k0 to k99, so it would be key 101 and not an update of an
         // existing one.
         return t.call(UpdatePlayerDataRequest{{{"one_more", "v"}}});
       },
       Code::InvalidRequest},
  };
}

}  // namespace skirmish::test
