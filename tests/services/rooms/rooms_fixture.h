#pragma once
// Integration tests against `skirmish-rooms` run as a child process on a free loopback
// port, with `skirmish sim --rooms` clients as further child processes.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "child_process.h"

namespace skirmish::test {

class RoomsFixture : public ::testing::Test {
 protected:
  // The clients' temporary files go in the log folder: a client the test kills cannot
  // remove its own.
  void SetUp() override {
    logs = makeLogFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(logs / "tmp");
    if (const char* tmp = std::getenv("TMPDIR")) previousTmp_ = tmp;
    setenv("TMPDIR", (logs / "tmp").c_str(), 1);
  }
  // The logs stay for a test that failed.
  void TearDown() override {
    if (previousTmp_)
      setenv("TMPDIR", previousTmp_->c_str(), 1);
    else
      unsetenv("TMPDIR");
    if (!HasFailure()) std::filesystem::remove_all(logs);
  }

  // Starts the server (port 0: the system picks one) and learns its port from the log.
  void startServer(std::vector<std::string> extra = {}) {
    server = startRoomServer(std::move(extra), "rooms", port);
    ASSERT_NE(port, 0);
    address = "127.0.0.1:" + std::to_string(port);
  }
  // Starts one more server, its log named `name`; `port` gets its port (0 when it failed).
  std::unique_ptr<ChildProcess> startRoomServer(std::vector<std::string> extra, const std::string& name,
                                                int& serverPort) {
    serverPort = 0;
    std::vector<std::string> argv{SKIRMISH_ROOMS_BIN, "--port", "0", "--log-level", "info"};
    argv.insert(argv.end(), extra.begin(), extra.end());
    auto started = std::make_unique<ChildProcess>(argv, logs, name);
    EXPECT_TRUE(started->started());
    EXPECT_TRUE(started->waitForError("listening on", 20.0)) << started->errors();
    std::smatch m;
    const std::string log = started->errors();
    EXPECT_TRUE(std::regex_search(log, m, std::regex("listening on 127\\.0\\.0\\.1:([0-9]+)"))) << log;
    if (!m.empty()) serverPort = std::stoi(m[1]);
    return started;
  }

  // A client of the server at `at` (default: the one startServer started).
  std::unique_ptr<ChildProcess> startSim(const std::string& name, const std::string& room, int players,
                                         int matchTime = 20, const std::string& at = {}) {
    auto sim = std::make_unique<ChildProcess>(
        std::vector<std::string>{SKIRMISH_CLIENT_BIN, "sim", "--rooms", at.empty() ? address : at, "--room", room,
                                 "--players", std::to_string(players), "--match-time", std::to_string(matchTime),
                                 "--json"},
        logs, name);
    EXPECT_TRUE(sim->started());
    return sim;
  }

  std::filesystem::path logs;
  std::unique_ptr<ChildProcess> server;
  int port = 0;
  std::string address;

 private:
  std::optional<std::string> previousTmp_;
};

}  // namespace skirmish::test
