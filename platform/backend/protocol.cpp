/*
 * Turns backend messages into JSON and back. Each toJson builds the object to send, and each
 * fromJson reads its fields through one FieldReader. The reader remembers the first problem and
 * turns later reads into no-ops, so a decoder needs no check after each field. Values are written
 * into the caller's object as they are read, so after a failure that object may be partly filled.
 * Lists of messages go through the toJson or fromJson of their element type, and times through
 * formatBackendTime and parseBackendTime.
 */
#include "platform/backend/protocol.h"

#include <charconv>
#include <cstdint>
#include <cstdio>

namespace skirmish {

namespace {

// Largest value that fits the signed fields, 9223372036854775807. The JSON library keeps parsed
// non-negative integers as unsigned 64-bit, so 9223372036854775808 would turn negative if
// converted without this comparison.
constexpr std::uint64_t kMaxInteger = static_cast<std::uint64_t>(INT64_MAX);

// Reads the fields of one JSON object, keeping the first problem with its field's name.
class FieldReader {
 public:
  // Keeps a reference, so the JSON must outlive the reader. A body that is not an object is
  // recorded at once, and the reads after it do nothing.
  explicit FieldReader(const Json& json) : json_(json) {
    if (!json.is_object()) problem_ = "the body must be a JSON object";
  }

  // A missing or null value leaves `out` as it was, which is how optional fields keep the defaults
  // of a freshly made struct.
  void text(const char* key, std::string& out, bool required) {
    if (const Json* v = find(key, required)) {
      if (v->is_string())
        out = v->get<std::string>();
      else
        fail(key, "must be a string");
    }
  }
  void boolean(const char* key, bool& out) {
    if (const Json* v = find(key, false)) {
      if (v->is_boolean())
        out = v->get<bool>();
      else
        fail(key, "must be true or false");
    }
  }
  // Accepts integers only: 5 passes, while 5.0 is held as a floating-point number and is refused.
  void integer(const char* key, std::int64_t& out, bool required) {
    if (const Json* v = find(key, required)) {
      if (!v->is_number_integer())
        fail(key, "must be a whole number");
      else if (v->is_number_unsigned() && v->get<std::uint64_t>() > kMaxInteger)
        fail(key, "is too large");
      else
        out = v->get<std::int64_t>();
    }
  }
  void time(const char* key, BackendTime& out) {
    std::string s;
    text(key, s, true);
    // Either the read above failed or an earlier field did; `s` is then empty and there is nothing
    // to parse.
    if (!problem_.empty()) return;
    auto t = parseBackendTime(s);
    if (t)
      out = t.value();
    else
      fail(key, t.error());
  }
  void texts(const char* key, std::vector<std::string>& out, bool required) {
    if (const Json* v = find(key, required)) {
      if (!v->is_array()) return fail(key, "must be a list of strings");
      // Cleared only once the value is known to be a list, so an absent optional field keeps the
      // caller's content. A bad element further on leaves the ones before it in `out`.
      out.clear();
      for (const Json& e : *v) {
        if (!e.is_string()) return fail(key, "must be a list of strings");
        out.push_back(e.get<std::string>());
      }
    }
  }
  void textMap(const char* key, std::map<std::string, std::string>& out, bool required) {
    if (const Json* v = find(key, required)) {
      if (!v->is_object()) return fail(key, "must be an object of strings");
      out.clear();
      for (auto it = v->begin(); it != v->end(); ++it) {
        if (!it->is_string()) return fail(key, "must be an object of strings");
        out[it.key()] = it->get<std::string>();
      }
    }
  }
  void integerMap(const char* key, std::map<std::string, std::int64_t>& out, bool required) {
    if (const Json* v = find(key, required)) {
      if (!v->is_object()) return fail(key, "must be an object of whole numbers");
      out.clear();
      for (auto it = v->begin(); it != v->end(); ++it) {
        if (!it->is_number_integer()) return fail(key, "must be an object of whole numbers");
        if (it->is_number_unsigned() && it->get<std::uint64_t>() > kMaxInteger) {
          return fail(key, "holds a number that is too large");
        }
        out[it.key()] = it->get<std::int64_t>();
      }
    }
  }
  // Decodes each element with the fromJson overload of its type. That function makes its own
  // reader, so errors nest: a catalogue item without an id gives "field Items field ItemId is
  // missing".
  template <class T>
  void list(const char* key, std::vector<T>& out) {
    if (const Json* v = find(key, true)) {
      if (!v->is_array()) return fail(key, "must be a list");
      out.clear();
      for (const Json& e : *v) {
        // A fresh item for each element, so optional fields absent from one do not inherit the
        // values of the one before.
        T item;
        Status s = fromJson(e, item);
        if (!s) return fail(key, s.error());
        out.push_back(std::move(item));
      }
    }
  }
  // Null or absent reads as "no value".
  bool present(const char* key) const {
    if (!json_.is_object()) return false;
    auto it = json_.find(key);
    return it != json_.end() && !it->is_null();
  }

  Status status() const { return problem_.empty() ? Status::success() : Status::failure(problem_); }

 private:
  // The gate for the typed reads: after the first problem it returns null, which skips the rest of
  // the decode and keeps the first message. The pointer refers into json_, so nothing is copied
  // until a value is accepted.
  const Json* find(const char* key, bool required) {
    if (!problem_.empty() || !json_.is_object()) return nullptr;
    auto it = json_.find(key);
    if (it == json_.end() || it->is_null()) {
      if (required) fail(key, "is missing");
      return nullptr;
    }
    return &*it;
  }
  void fail(const char* key, std::string_view what) {
    if (problem_.empty()) problem_ = std::string("field ") + key + " " + std::string(what);
  }

  const Json& json_;
  std::string problem_;
};

// Starting from Json::array() makes an empty list come out as []. A default Json would be null,
// which the readers treat as a missing field; objectList does the same because list() requires its
// field.
Json textList(const std::vector<std::string>& values) {
  Json a = Json::array();
  for (const auto& v : values) a.push_back(v);
  return a;
}

template <class T>
Json objectList(const std::vector<T>& values) {
  Json a = Json::array();
  for (const auto& v : values) a.push_back(toJson(v));
  return a;
}

// Reads exactly `digits` characters as one number and moves `pos` only on success. from_chars
// stops at the first character that does not fit, so comparing `end` refuses short numbers: "5:"
// read with two digits ends after one.
bool readNumber(std::string_view text, std::size_t& pos, std::size_t digits, int& out) {
  if (pos + digits > text.size()) return false;
  const char* first = text.data() + pos;
  auto [end, ec] = std::from_chars(first, first + digits, out);
  if (ec != std::errc{} || end != first + digits) return false;
  pos += digits;
  return true;
}

bool expect(std::string_view text, std::size_t& pos, char c) {
  if (pos >= text.size() || text[pos] != c) return false;
  ++pos;
  return true;
}

}  // namespace

// No value means the item has no price in that currency, which differs from a price of 0. The
// map's default ordering compares std::string only, hence the temporary.
std::optional<std::int64_t> CatalogueItem::price(std::string_view currency) const {
  auto it = prices.find(std::string(currency));
  if (it == prices.end()) return std::nullopt;
  return it->second;
}

// These names are the wire form: toJson of AddCurrencyRequest writes them and its fromJson
// compares against them, so changing one changes the protocol.
std::string_view grantReasonName(GrantReason reason) {
  switch (reason) {
    case GrantReason::Match:
      return "Match";
    case GrantReason::DailyReward:
      return "DailyReward";
    case GrantReason::VideoReward:
      return "VideoReward";
  }
  return "Match";
}

// --- time

std::int64_t toMillis(BackendTime t) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
}

BackendTime fromMillis(std::int64_t ms) {
  return BackendTime{std::chrono::duration_cast<BackendTime::duration>(std::chrono::milliseconds(ms))};
}

std::string formatBackendTime(BackendTime t) {
  using namespace std::chrono;
  // floor and not a cast, so an instant before 1970 rounds to the earlier millisecond and day and
  // the time of day stays non-negative: -1 ms becomes 1969-12-31T23:59:59.999Z.
  const auto ms = floor<milliseconds>(t);
  const auto day = floor<days>(ms);
  const year_month_day ymd{day};
  const hh_mm_ss hms{ms - day};
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02uT%02d:%02d:%02d.%03dZ", static_cast<int>(ymd.year()),
                static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                static_cast<int>(hms.hours().count()), static_cast<int>(hms.minutes().count()),
                static_cast<int>(hms.seconds().count()), static_cast<int>(hms.subseconds().count()));
  return buffer;
}

// Accepts the form formatBackendTime writes, with the fraction optional. `pos` moves through the
// text as each piece matches, and the && chain stops at the first that does not.
Result<BackendTime> parseBackendTime(std::string_view text) {
  using namespace std::chrono;
  std::size_t pos = 0;
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, frac = 0;
  bool good = readNumber(text, pos, 4, y) && expect(text, pos, '-') && readNumber(text, pos, 2, mo) &&
              expect(text, pos, '-') && readNumber(text, pos, 2, d) && expect(text, pos, 'T') &&
              readNumber(text, pos, 2, h) && expect(text, pos, ':') && readNumber(text, pos, 2, mi) &&
              expect(text, pos, ':') && readNumber(text, pos, 2, s);
  // After a dot, three characters are read as milliseconds: ".7Z" is refused as too short,
  // ".7891Z" because a 'Z' must follow the third.
  if (good && pos < text.size() && text[pos] == '.') {
    ++pos;
    good = readNumber(text, pos, 3, frac);
  }
  good = good && expect(text, pos, 'Z') && pos == text.size();
  // Building the date checks nothing; ok() below refuses days the calendar lacks, such as
  // 2023-02-29.
  const year_month_day ymd{year{y}, month{static_cast<unsigned>(mo)}, day{static_cast<unsigned>(d)}};
  if (!good || !ymd.ok() || h > 23 || mi > 59 || s > 59) {
    return Result<BackendTime>::failure("must be a UTC time like 2024-05-01T12:34:56.789Z");
  }
  const auto ms = sys_days{ymd} + hours{h} + minutes{mi} + seconds{s} + milliseconds{frac};
  return BackendTime{duration_cast<BackendTime::duration>(ms.time_since_epoch())};
}

// --- data

Json toJson(const CatalogueItem& v) {
  // Made an object up front so that an item without prices sends {} and not null, which integerMap
  // would report as missing.
  Json prices = Json::object();
  for (const auto& [currency, price] : v.prices) prices[currency] = price;
  return Json{{"ItemId", v.itemId},           {"ItemClass", v.itemClass}, {"DisplayName", v.displayName},
              {"Description", v.description}, {"Tags", textList(v.tags)}, {"VirtualCurrencyPrices", prices}};
}

// Description and Tags may be left out. The price map must be there, though which currencies it
// holds is not checked at this level.
Status fromJson(const Json& json, CatalogueItem& out) {
  FieldReader r(json);
  r.text("ItemId", out.itemId, true);
  r.text("ItemClass", out.itemClass, true);
  r.text("DisplayName", out.displayName, true);
  r.text("Description", out.description, false);
  r.texts("Tags", out.tags, false);
  r.integerMap("VirtualCurrencyPrices", out.prices, true);
  return r.status();
}

Json toJson(const ItemInstance& v) {
  return Json{{"ItemInstanceId", v.itemInstanceId},
              {"ItemId", v.itemId},
              {"ItemClass", v.itemClass},
              {"DisplayName", v.displayName},
              {"PurchaseDate", formatBackendTime(v.purchased)},
              {"UnitCurrency", v.unitCurrency},
              {"UnitPrice", v.unitPrice}};
}

Status fromJson(const Json& json, ItemInstance& out) {
  FieldReader r(json);
  r.text("ItemInstanceId", out.itemInstanceId, true);
  r.text("ItemId", out.itemId, true);
  r.text("ItemClass", out.itemClass, true);
  r.text("DisplayName", out.displayName, false);
  r.time("PurchaseDate", out.purchased);
  r.text("UnitCurrency", out.unitCurrency, true);
  r.integer("UnitPrice", out.unitPrice, true);
  return r.status();
}

// --- sign-in

Json toJson(const SignInReply& v) {
  return Json{{"AccountId", v.accountId},
              {"SessionTicket", v.sessionTicket},
              {"TicketExpires", formatBackendTime(v.ticketExpires)},
              {"NewlyCreated", v.newlyCreated}};
}

Status fromJson(const Json& json, SignInReply& out) {
  FieldReader r(json);
  r.text("AccountId", out.accountId, true);
  r.text("SessionTicket", out.sessionTicket, true);
  r.time("TicketExpires", out.ticketExpires);
  r.boolean("NewlyCreated", out.newlyCreated);
  return r.status();
}

Json toJson(const SignInWithDeviceIdRequest& v) {
  return Json{{"ProjectId", v.projectId}, {"DeviceId", v.deviceId}, {"CreateAccount", v.createAccount}};
}

Status fromJson(const Json& json, SignInWithDeviceIdRequest& out) {
  FieldReader r(json);
  r.text("ProjectId", out.projectId, true);
  r.text("DeviceId", out.deviceId, true);
  // Without the flag a new request keeps false, so creating an account has to be asked for.
  r.boolean("CreateAccount", out.createAccount);
  return r.status();
}

Json toJson(const SignInWithCustomIdRequest& v) {
  return Json{{"ProjectId", v.projectId}, {"CustomId", v.customId}, {"CreateAccount", v.createAccount}};
}

Status fromJson(const Json& json, SignInWithCustomIdRequest& out) {
  FieldReader r(json);
  r.text("ProjectId", out.projectId, true);
  r.text("CustomId", out.customId, true);
  r.boolean("CreateAccount", out.createAccount);
  return r.status();
}

// --- profile and data

Json toJson(const PlayerProfileReply& v) {
  Json j{{"AccountId", v.accountId}};
  if (v.displayName) j["DisplayName"] = *v.displayName;
  return j;
}

Status fromJson(const Json& json, PlayerProfileReply& out) {
  FieldReader r(json);
  r.text("AccountId", out.accountId, true);
  // Cleared first so that a reused object does not keep an older name.
  out.displayName.reset();
  if (r.present("DisplayName")) {
    std::string name;
    // The field is known to be present, so find cannot report it missing. If its type is wrong or
    // an earlier field failed, `name` stays empty and is stored all the same; the returned status
    // is what tells the caller.
    r.text("DisplayName", name, true);
    out.displayName = std::move(name);
  }
  return r.status();
}

Json toJson(const GetPlayerProfileRequest& v) { return Json{{"AccountId", v.accountId}}; }

Status fromJson(const Json& json, GetPlayerProfileRequest& out) {
  FieldReader r(json);
  r.text("AccountId", out.accountId, false);
  return r.status();
}

Json toJson(const UpdateDisplayNameReply& v) { return Json{{"DisplayName", v.displayName}}; }

Status fromJson(const Json& json, UpdateDisplayNameReply& out) {
  FieldReader r(json);
  r.text("DisplayName", out.displayName, true);
  return r.status();
}

Json toJson(const UpdateDisplayNameRequest& v) { return Json{{"DisplayName", v.displayName}}; }

Status fromJson(const Json& json, UpdateDisplayNameRequest& out) {
  FieldReader r(json);
  r.text("DisplayName", out.displayName, true);
  return r.status();
}

Json toJson(const UpdatePlayerDataReply&) { return Json::object(); }

// There are no fields to read, but a body that is not an object still fails, so null or [] is
// refused.
Status fromJson(const Json& json, UpdatePlayerDataReply&) { return FieldReader(json).status(); }

Json toJson(const UpdatePlayerDataRequest& v) { return Json{{"Data", v.data}}; }

Status fromJson(const Json& json, UpdatePlayerDataRequest& out) {
  FieldReader r(json);
  r.textMap("Data", out.data, true);
  return r.status();
}

// Keeps "no data at all" apart from "an empty set": the first is sent as null, the second as {}.
Json toJson(const GetPlayerDataReply& v) { return Json{{"Data", v.data ? Json(*v.data) : Json(nullptr)}}; }

Status fromJson(const Json& json, GetPlayerDataReply& out) {
  FieldReader r(json);
  // The reverse of the encoding above: null leaves the optional empty, while {} fills it with an
  // empty map.
  out.data.reset();
  if (r.present("Data")) {
    std::map<std::string, std::string> data;
    r.textMap("Data", data, true);
    out.data = std::move(data);
  }
  return r.status();
}

Json toJson(const GetPlayerDataRequest& v) { return Json{{"Keys", textList(v.keys)}}; }

Status fromJson(const Json& json, GetPlayerDataRequest& out) {
  FieldReader r(json);
  // A missing list leaves `keys` untouched, and so empty in a new request, which asks for all
  // keys.
  r.texts("Keys", out.keys, false);
  return r.status();
}

Json toJson(const GetTitleDataReply& v) { return Json{{"Data", v.data}}; }

Status fromJson(const Json& json, GetTitleDataReply& out) {
  FieldReader r(json);
  r.textMap("Data", out.data, true);
  return r.status();
}

Json toJson(const GetTitleDataRequest& v) { return Json{{"Keys", textList(v.keys)}}; }

Status fromJson(const Json& json, GetTitleDataRequest& out) {
  FieldReader r(json);
  r.texts("Keys", out.keys, false);
  return r.status();
}

Json toJson(const GetServerTimeReply& v) { return Json{{"Time", formatBackendTime(v.time)}}; }

Status fromJson(const Json& json, GetServerTimeReply& out) {
  FieldReader r(json);
  r.time("Time", out.time);
  return r.status();
}

Json toJson(const GetServerTimeRequest&) { return Json::object(); }

Status fromJson(const Json& json, GetServerTimeRequest&) { return FieldReader(json).status(); }

// --- economy

Json toJson(const GetCatalogueReply& v) { return Json{{"Items", objectList(v.items)}}; }

Status fromJson(const Json& json, GetCatalogueReply& out) {
  FieldReader r(json);
  r.list("Items", out.items);
  return r.status();
}

Json toJson(const GetCatalogueRequest&) { return Json::object(); }

Status fromJson(const Json& json, GetCatalogueRequest&) { return FieldReader(json).status(); }

Json toJson(const GetInventoryReply& v) {
  return Json{{"Inventory", objectList(v.items)}, {"VirtualCurrency", v.balances}};
}

Status fromJson(const Json& json, GetInventoryReply& out) {
  FieldReader r(json);
  r.list("Inventory", out.items);
  r.integerMap("VirtualCurrency", out.balances, true);
  return r.status();
}

Json toJson(const GetInventoryRequest&) { return Json::object(); }

Status fromJson(const Json& json, GetInventoryRequest&) { return FieldReader(json).status(); }

Json toJson(const AddCurrencyReply& v) {
  return Json{{"Currency", v.currency}, {"Balance", v.balance}, {"Added", v.added}};
}

Status fromJson(const Json& json, AddCurrencyReply& out) {
  FieldReader r(json);
  r.text("Currency", out.currency, true);
  r.integer("Balance", out.balance, true);
  r.integer("Added", out.added, true);
  return r.status();
}

Json toJson(const AddCurrencyRequest& v) {
  Json j{{"Currency", v.currency}, {"Amount", v.amount}, {"Reason", grantReasonName(v.reason)}};
  // Left out when empty; the decoder does not require it and then leaves matchToken alone.
  if (!v.matchToken.empty()) j["MatchToken"] = v.matchToken;
  return j;
}

Status fromJson(const Json& json, AddCurrencyRequest& out) {
  FieldReader r(json);
  r.text("Currency", out.currency, true);
  r.integer("Amount", out.amount, true);
  std::string reason;
  r.text("Reason", reason, true);
  r.text("MatchToken", out.matchToken, false);
  // Checked before the name is compared; otherwise a missing Reason would be reported as a wrong
  // one.
  Status s = r.status();
  if (!s) return s;
  // Compares with the names the encoder writes, so both directions share one spelling:
  // "DailyReward" differs from Match and is found second. A new reason has to be added here, in
  // grantReasonName and in the message below.
  for (GrantReason g : {GrantReason::Match, GrantReason::DailyReward, GrantReason::VideoReward}) {
    if (reason == grantReasonName(g)) {
      out.reason = g;
      return Status::success();
    }
  }
  return Status::failure("field Reason must be Match, DailyReward or VideoReward");
}

Json toJson(const PurchaseItemReply& v) {
  return Json{{"Items", objectList(v.items)}, {"Currency", v.currency}, {"Balance", v.balance}};
}

Status fromJson(const Json& json, PurchaseItemReply& out) {
  FieldReader r(json);
  r.list("Items", out.items);
  r.text("Currency", out.currency, true);
  r.integer("Balance", out.balance, true);
  return r.status();
}

Json toJson(const PurchaseItemRequest& v) {
  return Json{{"ItemId", v.itemId}, {"Price", v.price}, {"Currency", v.currency}};
}

Status fromJson(const Json& json, PurchaseItemRequest& out) {
  FieldReader r(json);
  r.text("ItemId", out.itemId, true);
  // Checked only for type and 64-bit range; comparing it with the catalogue's price is not part of
  // decoding.
  r.integer("Price", out.price, true);
  r.text("Currency", out.currency, true);
  return r.status();
}

}  // namespace skirmish
