#pragma once
// The backend's operations: one request type and one reply type each, with a JSON form.
// The embedded client and the HTTP service carry exactly these, one to one: the operation
// name (`Request::kOperation`), the session ticket beside the body (every operation but
// the two sign-ins needs one), the request's JSON as the body, and back the reply's JSON
// or an error {"Error": code name, "ErrorMessage": text}.
//
// JSON field names are PascalCase ("ItemId", "VirtualCurrencyPrices"). Decoding checks
// types and ranges and names the field that was wrong; unknown fields are ignored. The
// limits below bind every client; the core refuses anything past them.

#include <chrono>
#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"

namespace skirmish {

using Json = nlohmann::json;
// Instants of the backend, UTC. On the wire: "2024-05-01T12:34:56.789Z".
using BackendTime = std::chrono::system_clock::time_point;

constexpr int kBackendProtocolVersion = 1;

// --- limits
constexpr std::int64_t kMaxBalance = 2147483647;          // 2^31 - 1; balances stay in [0, this]
constexpr std::size_t kMaxDisplayNameUnits = 16;          // UTF-16 code units
constexpr std::size_t kMaxIdentityLength = 128;           // device and custom ids
constexpr std::size_t kMaxIdLength = 64;                  // item ids, keys, match tokens, projects
constexpr std::size_t kMaxValueBytes = 4096;              // one player or title data value
constexpr std::size_t kMaxKeysPerRequest = 32;            // keys in one data update or query
constexpr std::size_t kMaxPlayerDataKeys = 100;           // keys one account may hold
constexpr std::int64_t kMinCoinsPerMatch = 50;            // every match pays at least this
constexpr std::int64_t kImpostorCoinsPerMatch = 400;      // the impostor mode's winners' pay
constexpr std::chrono::seconds kMatchGrantInterval{30};   // per account
constexpr std::chrono::seconds kVideoRewardInterval{30};  // per account

// --- currencies, item classes, remote configuration keys
inline constexpr std::string_view kCoins = "CO";
inline constexpr std::string_view kDiamonds = "DM";
inline constexpr std::string_view kItemHelmet = "helmet";
inline constexpr std::string_view kItemMisc = "misc";
inline constexpr std::string_view kItemDance = "dance";
inline constexpr std::string_view kFreeTauntItem = "6_dance";

namespace title_keys {
inline constexpr std::string_view kDiamondPerAds = "diamond_per_ads";
inline constexpr std::string_view kDiamondsDaily = "diamonds_daily";
inline constexpr std::string_view kMaxCoinPerMatch = "max_coin_per_match";
inline constexpr std::string_view kShowQC = "showQC";
inline constexpr std::string_view kGiveTaunt = "give_taunt";
inline constexpr std::string_view kDonateLink = "donate_link";
inline constexpr std::string_view kAdMode = "QC";
inline constexpr std::string_view kMatchTime = "match_time_tf";  // then "_1" .. "_4"
inline constexpr std::string_view kMaxPlayer = "max_player";
inline constexpr std::string_view kInviteLink = "invite_link";
}  // namespace title_keys

// --- data
// One item of the catalogue; also the form of assets/config/catalogue.json.
struct CatalogueItem {
  std::string itemId;             // "ItemId": the model's and picture's resource name
  std::string itemClass;          // "ItemClass": "helmet", "misc" or "dance"
  std::string displayName;        // "DisplayName"
  std::string description;        // "Description", may be empty ("sale" / "new" marks)
  std::vector<std::string> tags;  // "Tags": hero names, "All", hero name + "2" or "3"
  // "VirtualCurrencyPrices": currency -> price; "DM" always present, "CO" absent for
  // items that cannot be bought with coins. Prices are in [0, kMaxBalance].
  std::map<std::string, std::int64_t> prices;

  std::optional<std::int64_t> price(std::string_view currency) const;
  friend bool operator==(const CatalogueItem&, const CatalogueItem&) = default;
};

// One owned item.
struct ItemInstance {
  std::string itemInstanceId;  // "ItemInstanceId"
  std::string itemId;          // "ItemId"
  std::string itemClass;       // "ItemClass"
  std::string displayName;     // "DisplayName"
  BackendTime purchased;       // "PurchaseDate"
  std::string unitCurrency;    // "UnitCurrency": the currency it was bought with
  std::int64_t unitPrice = 0;  // "UnitPrice"
};

// --- operations
struct SignInReply {
  std::string accountId;      // "AccountId"
  std::string sessionTicket;  // "SessionTicket": needed by every later call
  BackendTime ticketExpires;  // "TicketExpires"
  bool newlyCreated = false;  // "NewlyCreated"
};

// Finds the account of a device id in a project, or creates it when `createAccount`.
// Errors: AccountNotFound "User not found" (no account and no create flag),
// UnknownProject, InvalidRequest.
struct SignInWithDeviceIdRequest {
  using Reply = SignInReply;
  static constexpr std::string_view kOperation = "SignInWithDeviceId";
  static constexpr bool kNeedsSession = false;
  std::string projectId;       // "ProjectId"
  std::string deviceId;        // "DeviceId": 1..128 printable characters, no spaces
  bool createAccount = false;  // "CreateAccount"
};

// As above with a custom id (a separate identity from the device id).
struct SignInWithCustomIdRequest {
  using Reply = SignInReply;
  static constexpr std::string_view kOperation = "SignInWithCustomId";
  static constexpr bool kNeedsSession = false;
  std::string projectId;  // "ProjectId"
  std::string customId;   // "CustomId"
  bool createAccount = false;
};

struct PlayerProfileReply {
  std::string accountId;                   // "AccountId"
  std::optional<std::string> displayName;  // "DisplayName": absent until one was set
};

// The display name of an account of the caller's project (the caller's own by default).
// Errors: AccountNotFound.
struct GetPlayerProfileRequest {
  using Reply = PlayerProfileReply;
  static constexpr std::string_view kOperation = "GetPlayerProfile";
  static constexpr bool kNeedsSession = true;
  std::string accountId;  // "AccountId": empty for the caller
};

struct UpdateDisplayNameReply {
  std::string displayName;  // "DisplayName"
};

// Sets the caller's display name, unique within the project. Names are 1..16 UTF-16
// units without control characters. Errors: NameNotAvailable "Name not available",
// InvalidRequest.
struct UpdateDisplayNameRequest {
  using Reply = UpdateDisplayNameReply;
  static constexpr std::string_view kOperation = "UpdateDisplayName";
  static constexpr bool kNeedsSession = true;
  std::string displayName;  // "DisplayName"
};

struct UpdatePlayerDataReply {};

// Writes the given keys of the caller's player data; other keys keep their values. Keys
// are 1..64 of [A-Za-z0-9_.-], values UTF-8 text of at most 4096 bytes (empty allowed),
// at most 32 keys per update and 100 per account.
struct UpdatePlayerDataRequest {
  using Reply = UpdatePlayerDataReply;
  static constexpr std::string_view kOperation = "UpdatePlayerData";
  static constexpr bool kNeedsSession = true;
  std::map<std::string, std::string> data;  // "Data"
};

struct GetPlayerDataReply {
  // "Data": absent (null) when the account has no player data at all.
  std::optional<std::map<std::string, std::string>> data;
};

// The caller's player data: the keys asked for, or all when `keys` is empty.
struct GetPlayerDataRequest {
  using Reply = GetPlayerDataReply;
  static constexpr std::string_view kOperation = "GetPlayerData";
  static constexpr bool kNeedsSession = true;
  std::vector<std::string> keys;  // "Keys"
};

struct GetTitleDataReply {
  std::map<std::string, std::string> data;  // "Data"
};

// The remote configuration of the caller's project (the keys asked for, or all).
struct GetTitleDataRequest {
  using Reply = GetTitleDataReply;
  static constexpr std::string_view kOperation = "GetTitleData";
  static constexpr bool kNeedsSession = true;
  std::vector<std::string> keys;  // "Keys"
};

struct GetServerTimeReply {
  BackendTime time;  // "Time"
};

struct GetServerTimeRequest {
  using Reply = GetServerTimeReply;
  static constexpr std::string_view kOperation = "GetServerTime";
  static constexpr bool kNeedsSession = true;
};

struct GetCatalogueReply {
  std::vector<CatalogueItem> items;  // "Items", sorted by ItemId (byte order)
};

struct GetCatalogueRequest {
  using Reply = GetCatalogueReply;
  static constexpr std::string_view kOperation = "GetCatalogue";
  static constexpr bool kNeedsSession = true;
};

struct GetInventoryReply {
  std::vector<ItemInstance> items;               // "Inventory", sorted by ItemId
  std::map<std::string, std::int64_t> balances;  // "VirtualCurrency": "CO" and "DM"
};

struct GetInventoryRequest {
  using Reply = GetInventoryReply;
  static constexpr std::string_view kOperation = "GetInventory";
  static constexpr bool kNeedsSession = true;
};

// Why currency is granted; nothing else grants it to a client.
enum class GrantReason {
  Match,        // "Match": coins ("CO") for a finished match, with a match token
  DailyReward,  // "DailyReward": "diamonds_daily" diamonds, once per account per server day
  VideoReward,  // "VideoReward": "diamond_per_ads" diamonds, once per 30 s per account
};
std::string_view grantReasonName(GrantReason reason);

struct AddCurrencyReply {
  std::string currency;      // "Currency"
  std::int64_t balance = 0;  // "Balance": after the grant
  std::int64_t added = 0;    // "Added": 0 when the match token had been applied before
};

// Grants currency for one of the reasons above.
//   Match: currency "CO", amount in 1 .. max(400, 50, "max_coin_per_match"), a match
//     token chosen by the client (1..64 of [A-Za-z0-9_-]). A token is applied once: a
//     repeat answers with the current balance and Added 0, so a lost reply may be retried.
//     At most one new match grant per account per 30 s (RateLimited).
//   DailyReward: currency "DM", amount equal to "diamonds_daily"; once per server day
//     (UTC date) per account (AlreadyClaimed).
//   VideoReward: currency "DM", amount equal to "diamond_per_ads"; at most one per 30 s
//     per account (RateLimited).
// Anything else is GrantRefused or InvalidRequest; BalanceLimit past 2^31 - 1.
struct AddCurrencyRequest {
  using Reply = AddCurrencyReply;
  static constexpr std::string_view kOperation = "AddCurrency";
  static constexpr bool kNeedsSession = true;
  std::string currency;                     // "Currency"
  std::int64_t amount = 0;                  // "Amount"
  GrantReason reason = GrantReason::Match;  // "Reason"
  std::string matchToken;                   // "MatchToken" (Match only)
};

struct PurchaseItemReply {
  std::vector<ItemInstance> items;  // "Items": what was added to the inventory
  std::string currency;             // "Currency"
  std::int64_t balance = 0;         // "Balance": after the purchase
};

// Buys one catalogue item at its catalogue price in one currency. The whole purchase
// (balance and inventory) happens or nothing does. Errors: ItemNotFound,
// CurrencyNotAccepted (no price in that currency), PriceMismatch, AlreadyOwned,
// InsufficientFunds, InvalidRequest.
struct PurchaseItemRequest {
  using Reply = PurchaseItemReply;
  static constexpr std::string_view kOperation = "PurchaseItem";
  static constexpr bool kNeedsSession = true;
  std::string itemId;      // "ItemId"
  std::int64_t price = 0;  // "Price"
  std::string currency;    // "Currency"
};

// --- JSON forms. Decoding writes into `out` and names the first bad field.
std::string formatBackendTime(BackendTime t);
Result<BackendTime> parseBackendTime(std::string_view text);
std::int64_t toMillis(BackendTime t);
BackendTime fromMillis(std::int64_t ms);

#define SKIRMISH_BACKEND_JSON(Type) \
  Json toJson(const Type& value);   \
  Status fromJson(const Json& json, Type& out);  // NOLINT(bugprone-macro-parentheses): a type
SKIRMISH_BACKEND_JSON(CatalogueItem)
SKIRMISH_BACKEND_JSON(ItemInstance)
SKIRMISH_BACKEND_JSON(SignInReply)
SKIRMISH_BACKEND_JSON(SignInWithDeviceIdRequest)
SKIRMISH_BACKEND_JSON(SignInWithCustomIdRequest)
SKIRMISH_BACKEND_JSON(PlayerProfileReply)
SKIRMISH_BACKEND_JSON(GetPlayerProfileRequest)
SKIRMISH_BACKEND_JSON(UpdateDisplayNameReply)
SKIRMISH_BACKEND_JSON(UpdateDisplayNameRequest)
SKIRMISH_BACKEND_JSON(UpdatePlayerDataReply)
SKIRMISH_BACKEND_JSON(UpdatePlayerDataRequest)
SKIRMISH_BACKEND_JSON(GetPlayerDataReply)
SKIRMISH_BACKEND_JSON(GetPlayerDataRequest)
SKIRMISH_BACKEND_JSON(GetTitleDataReply)
SKIRMISH_BACKEND_JSON(GetTitleDataRequest)
SKIRMISH_BACKEND_JSON(GetServerTimeReply)
SKIRMISH_BACKEND_JSON(GetServerTimeRequest)
SKIRMISH_BACKEND_JSON(GetCatalogueReply)
SKIRMISH_BACKEND_JSON(GetCatalogueRequest)
SKIRMISH_BACKEND_JSON(GetInventoryReply)
SKIRMISH_BACKEND_JSON(GetInventoryRequest)
SKIRMISH_BACKEND_JSON(AddCurrencyReply)
SKIRMISH_BACKEND_JSON(AddCurrencyRequest)
SKIRMISH_BACKEND_JSON(PurchaseItemReply)
SKIRMISH_BACKEND_JSON(PurchaseItemRequest)
#undef SKIRMISH_BACKEND_JSON

}  // namespace skirmish
