// The backend's JSON dispatch on an in-memory store, as a client would speak to it: any
// operation name, any known or made-up ticket, bodies built from the request fields with
// values of every type (and now and then JSON text straight from the input), on a clock
// the input moves. Oracles, after every call:
//   - every reply and refusal is text that JSON can carry (valid UTF-8);
//   - a refusal changes nothing of any account;
//   - no balance is ever below 0;
//   - a match token applies once: a repeat answers without adding.

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "common/utf8.h"
#include "fuzz/fuzz_input.h"
#include "platform/backend/backend_core.h"
#include "platform/backend/backend_operator.h"
#include "platform/backend/json_dispatch.h"

namespace {

using namespace skirmish;

constexpr std::array<std::string_view, 13> kFields{"ProjectId",  "DeviceId", "CustomId", "CreateAccount", "DisplayName",
                                                   "Data",       "Keys",     "Currency", "Amount",        "Reason",
                                                   "MatchToken", "ItemId",   "Price"};
constexpr std::array<std::string_view, 14> kTexts{
    "skirmish-newest", "skirmish-old", "dev-1",   "dev-2",   "CO",       "DM",          "Match",
    "VideoReward",     "DailyReward",  "0_dance", "4_dance", "day_last", "Taken\u200B", "t-1"};

std::int64_t number(fuzz::FuzzInput& in) {
  switch (in.below(4)) {
    case 0:
      return static_cast<std::int64_t>(in.below(64));
    case 1:
      return -static_cast<std::int64_t>(in.below(4));
    case 2:
      return static_cast<std::int64_t>(in.u64());
    default:
      return std::array<std::int64_t, 5>{15, 300, 2147483647, 2147483648, -2147483648}[in.below(5)];
  }
}

Json value(fuzz::FuzzInput& in, int depth = 0) {
  switch (in.below(depth > 1 ? 5 : 7)) {
    case 0:
      return Json(std::string(in.pick(kTexts)));
    case 1:
      return Json(std::string(in.text(80)));  // any bytes: a refusal may quote them
    case 2:
      return Json(number(in));
    case 3:
      return Json(in.flag());
    case 4:
      return Json(in.f32());
    case 5: {
      Json list = Json::array();
      for (std::size_t n = in.below(4); n > 0; --n) list.push_back(value(in, depth + 1));
      return list;
    }
    default: {
      Json object = Json::object();
      for (std::size_t n = in.below(4); n > 0; --n) {
        const std::string key = in.flag() ? std::string(in.pick(kTexts)) : std::string(in.text(70));
        object[key] = value(in, depth + 1);
      }
      return object;
    }
  }
}

// Everything of every account a call could change, in one comparable text.
std::string snapshot(BackendCore& core, const std::set<std::pair<std::string, std::string>>& accounts,
                     const BackendClock& clock) {
  BackendOperator op(core.store(), clock);
  Json all = Json::array();
  for (const auto& [project, id] : accounts) {
    auto p = op.player(project, id);
    if (!p) continue;
    Json items = Json::array();
    for (const auto& i : p->inventory) items.push_back(i.itemId + "/" + i.itemInstanceId);
    const AccountRecord& a = p->account;
    all.push_back({id, a.displayName.value_or("-"), a.dailyRewardDay.value_or(-1), p->balances, items, p->playerData,
                   a.videoRewardAt.has_value(), a.matchGrantAt.has_value()});
  }
  return all.dump(-1, ' ', false, Json::error_handler_t::replace);
}

class Harness {
 public:
  Harness() : clock_(std::make_shared<ManualBackendClock>(parseBackendTime("2024-03-10T12:00:00.000Z").value())) {
    BackendStoreOptions store{":memory:", true, std::filesystem::path(SKIRMISH_ASSET_DIR) / "config"};
    auto core = BackendCore::open(store, clock_);
    fuzz::require(core.ok(), "an in-memory store opens", core.ok() ? "" : core.error());
    core_ = std::move(core).value();
  }

  void run(fuzz::FuzzInput& in) {
    while (!in.done()) {
      if (in.below(8) == 0) {
        clock_->advance(std::chrono::seconds(in.u32() % 200000));
        continue;
      }
      call(in);
    }
  }

 private:
  void call(fuzz::FuzzInput& in) {
    const auto ops = backendOperations();
    const std::string op = in.below(16) == 0 ? std::string(in.text(70)) : std::string(in.pick(ops));
    const std::string ticket =
        !tickets_.empty() && in.below(8) != 0 ? tickets_[in.below(tickets_.size())] : std::string(in.text(40));
    Json body = Json::object();
    if (in.below(16) == 0) {
      body = Json::parse(in.text(200), nullptr, false);
    } else {
      for (std::size_t n = in.below(6); n > 0; --n) {
        const std::string field(in.pick(kFields));
        body[field] = value(in);
      }
    }
    const std::string before = snapshot(*core_, accounts_, *clock_);
    auto reply = dispatchJson(*core_, op, ticket, body);
    const std::string after = snapshot(*core_, accounts_, *clock_);
    if (!reply) {
      const std::string& why = reply.error().message;
      fuzz::require(validUtf8(why) && plain(errorToJson(reply.error())), "a refusal is valid UTF-8", why);
      fuzz::require(after == before, "a refusal changes nothing", why);
      return;
    }
    fuzz::require(plain(reply.value()), "a reply is valid UTF-8", op);
    if (op == "AddCurrency" && body.is_object() && body.value("Reason", Json()) == "Match")
      matchGrant(ticket, body, reply.value(), before);
    if (op == "SignInWithDeviceId" || op == "SignInWithCustomId") signedIn(body, reply.value());
    checkBalances();
  }

  // Dumps without replacing anything, so text JSON cannot carry fails here.
  static bool plain(const Json& json) {
    try {
      (void)json.dump();
      return true;
    } catch (const Json::exception&) {
      return false;
    }
  }

  void signedIn(const Json& body, const Json& reply) {
    const std::string ticket = reply.value("SessionTicket", std::string());
    const std::string account = reply.value("AccountId", std::string());
    tickets_.push_back(ticket);
    accountOf_[ticket] = account;
    accounts_.insert({body.value("ProjectId", std::string()), account});
  }

  // The snapshot is taken before the call: a repeat must leave it as it was.
  void matchGrant(const std::string& ticket, const Json& body, const Json& reply, const std::string& before) {
    const std::string key = accountOf_[ticket] + "|" + body.value("MatchToken", std::string());
    if (applied_.count(key) != 0) {
      fuzz::require(reply.value("Added", std::int64_t{-1}) == 0, "a match token applies once", key);
      fuzz::require(snapshot(*core_, accounts_, *clock_) == before, "a repeated token changes nothing", key);
    } else if (reply.value("Added", std::int64_t{0}) > 0) {
      applied_.insert(key);
    }
  }

  void checkBalances() {
    BackendOperator op(core_->store(), *clock_);
    for (const auto& [project, id] : accounts_) {
      auto p = op.player(project, id);
      if (!p) continue;
      for (const auto& [currency, amount] : p->balances) fuzz::require(amount >= 0, "no balance below 0", currency);
    }
  }

  std::shared_ptr<ManualBackendClock> clock_;
  std::unique_ptr<BackendCore> core_;
  std::vector<std::string> tickets_;
  std::set<std::pair<std::string, std::string>> accounts_;
  std::map<std::string, std::string> accountOf_;
  std::set<std::string> applied_;  // account|token of the match grants that added coins
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzInput in(data, size);
  Harness harness;
  harness.run(in);
  return 0;
}
