#pragma once
// Integration tests against `skirmish-rooms` run as a child process on a free loopback
// port, with `skirmish sim --rooms` clients as further child processes.

#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "child_process.h"

namespace skirmish::test {

class RoomsFixture : public ::testing::Test {
 protected:
  void SetUp() override { logs = makeLogFolder(::testing::UnitTest::GetInstance()->current_test_info()->name()); }
  // The logs stay for a test that failed.
  void TearDown() override {
    if (!HasFailure()) std::filesystem::remove_all(logs);
  }

  // Starts the server (port 0: the system picks one) and learns its port from the log.
  void startServer(std::vector<std::string> extra = {}) {
    std::vector<std::string> argv{SKIRMISH_ROOMS_BIN, "--port", "0", "--log-level", "info"};
    argv.insert(argv.end(), extra.begin(), extra.end());
    server = std::make_unique<ChildProcess>(argv, logs, "rooms");
    ASSERT_TRUE(server->started());
    ASSERT_TRUE(server->waitForError("listening on", 20.0)) << server->errors();
    std::smatch m;
    const std::string log = server->errors();
    ASSERT_TRUE(std::regex_search(log, m, std::regex("listening on 127\\.0\\.0\\.1:([0-9]+)"))) << log;
    port = std::stoi(m[1]);
    address = "127.0.0.1:" + m[1].str();
  }

  std::unique_ptr<ChildProcess> startSim(const std::string& name, const std::string& room, int players,
                                         int matchTime = 20) {
    auto sim = std::make_unique<ChildProcess>(
        std::vector<std::string>{SKIRMISH_CLIENT_BIN, "sim", "--rooms", address, "--room", room, "--players",
                                 std::to_string(players), "--match-time", std::to_string(matchTime), "--json"},
        logs, name);
    EXPECT_TRUE(sim->started());
    return sim;
  }

  std::filesystem::path logs;
  std::unique_ptr<ChildProcess> server;
  int port = 0;
  std::string address;
};

}  // namespace skirmish::test
