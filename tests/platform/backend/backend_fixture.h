#pragma once
// Shared by the backend tests: a temporary folder, the shipped seed files, a core on a
// manual clock, and a snapshot of everything a refused call must leave alone.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/backend/backend_core.h"
#include "platform/backend/backend_operator.h"

namespace skirmish::test {

class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "skirmish-backend-XXXXXX").string();
    path_ = mkdtemp(pattern.data());
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

inline std::filesystem::path seedFolder() { return std::filesystem::path(SKIRMISH_ASSET_DIR) / "config"; }

// 2024-03-10T12:00:00Z, a Sunday in the middle of a server day.
inline BackendTime testStart() { return parseBackendTime("2024-03-10T12:00:00.000Z").value(); }

inline const std::string kProject = "skirmish-newest";

template <class T>
std::optional<BackendError> errorOf(const BackendResult<T>& r) {
  if (r.ok()) return std::nullopt;
  return r.error();
}

// Gives currency as an operator would (the client protocol cannot).
inline void giveAsOperator(BackendStore& store, const BackendClock& clock, const std::string& accountId,
                           std::string_view currency, std::int64_t amount) {
  BackendOperator op(store, clock);
  auto r = op.grant(kProject, {.accountId = accountId,
                               .currency = currency,
                               .amount = amount,
                               .reason = "test setup",
                               .operatorName = "tests"});
  ASSERT_TRUE(r.ok()) << r.error().report();
}

// Everything about an account that a call could change, as one comparable text.
inline std::string storeSnapshot(BackendStore& store, const BackendClock& clock, const std::string& accountId) {
  BackendOperator op(store, clock);
  auto p = op.player(kProject, accountId);
  EXPECT_TRUE(p.ok());
  if (!p) return {};
  Json items = Json::array();
  for (const auto& i : p->inventory) items.push_back(i.itemId);
  const auto& a = p->account;
  return Json{{"name", a.displayName.value_or("-")},
              {"daily", a.dailyRewardDay.value_or(-1)},
              {"video", a.videoRewardAt ? toMillis(*a.videoRewardAt) : -1},
              {"match", a.matchGrantAt ? toMillis(*a.matchGrantAt) : -1},
              {"balances", p->balances},
              {"items", items},
              {"data", p->playerData}}
      .dump();
}

class CoreFixture : public ::testing::Test {
 public:
  std::filesystem::path storeFile() const { return dir.path() / "backend.sqlite"; }

  std::unique_ptr<BackendCore> openCore() {
    auto core = BackendCore::open({storeFile(), true, seedFolder()}, clock);
    EXPECT_TRUE(core.ok()) << core.error();
    return core ? std::move(core).value() : nullptr;
  }

  // A new account with a display name; returns its session.
  SignInReply signUp(const std::string& deviceId, const std::string& name = {}, const std::string& project = kProject) {
    auto reply = core->call("", SignInWithDeviceIdRequest{project, deviceId, true});
    EXPECT_TRUE(reply.ok()) << reply.error().report();
    if (!name.empty()) {
      auto named = core->call(reply->sessionTicket, UpdateDisplayNameRequest{name});
      EXPECT_TRUE(named.ok()) << named.error().report();
    }
    return reply.value();
  }

  std::int64_t balance(const std::string& ticket, std::string_view currency) {
    auto inv = core->call(ticket, GetInventoryRequest{});
    EXPECT_TRUE(inv.ok()) << inv.error().report();
    return inv ? inv->balances.at(std::string(currency)) : -1;
  }

  void give(const std::string& accountId, std::string_view currency, std::int64_t amount) {
    giveAsOperator(core->store(), *clock, accountId, currency, amount);
  }
  std::string snapshot(const std::string& accountId) { return storeSnapshot(core->store(), *clock, accountId); }

  TempDir dir;
  std::shared_ptr<ManualBackendClock> clock = std::make_shared<ManualBackendClock>(testStart());
  std::unique_ptr<BackendCore> core = openCore();
};

}  // namespace skirmish::test
