#pragma once
// The backend server as a child process for tests: started on a free loopback port (it
// prints the address it listens on), its log kept in a file, every wait bounded. A server
// still running when this goes is killed.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/backend.h"
#include "tests/platform/backend/backend_fixture.h"

extern char** environ;

namespace skirmish::test {

using namespace std::chrono_literals;

class ServerProcess {
 public:
  // `args` come after the store, seed and port options.
  ServerProcess(const TestStore& store, std::vector<std::string> args = {})
      : log_(store.file().parent_path() / ("server-" + std::to_string(++started_) + ".log")) {
    std::vector<std::string> all{SKIRMISH_BACKEND_BIN};
    for (const std::string& a : store.arguments()) all.push_back(a);
    all.insert(all.end(), {"--config", seedFolder().string(), "--port", "0"});
    all.insert(all.end(), args.begin(), args.end());
    address_ = start(all);
  }
  ~ServerProcess() {
    if (pid_ > 0) kill();
  }
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  // "http://127.0.0.1:PORT" (or https), empty when the server did not start.
  const std::string& url() const { return address_; }
  int port() const { return std::stoi(address_.substr(address_.rfind(':') + 1)); }

  // Sends SIGTERM and waits up to 20 s; the exit status, or -1 when it did not exit.
  int terminate() {
    ::kill(pid_, SIGTERM);
    return reap(20s);
  }
  void kill() {
    ::kill(pid_, SIGKILL);
    reap(20s);
  }
  std::string log() const {
    std::ifstream in(log_);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  // Runs a program (args[0], searched on the PATH) until it exits (at most 20 s); its exit
  // status and what it wrote to standard error (kept in `folder`).
  static std::pair<int, std::string> runToExit(const std::filesystem::path& folder,
                                               const std::vector<std::string>& args) {
    ServerProcess p(NotStarted{}, folder);
    p.spawn(args, -1);
    return {p.reap(20s), p.log()};
  }

 private:
  struct NotStarted {};
  ServerProcess(NotStarted, const std::filesystem::path& folder)
      : log_(folder / ("server-" + std::to_string(++started_) + ".log")) {}

  void spawn(const std::vector<std::string>& args, int stdoutFd) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (stdoutFd >= 0) posix_spawn_file_actions_adddup2(&actions, stdoutFd, STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const int rc = posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    EXPECT_EQ(rc, 0) << "cannot start " << argv[0];
    if (rc != 0) pid_ = -1;
  }

  // Starts the server and reads its "listening on URL" line (up to 60 s: a sanitizer
  // build starts slowly).
  std::string start(const std::vector<std::string>& args) {
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) return {};
    spawn(args, out[1]);
    close(out[1]);
    std::string text;
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (pid_ > 0 && text.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
      pollfd p{out[0], POLLIN, 0};
      if (poll(&p, 1, 100) <= 0) continue;
      char buffer[256];
      const ssize_t n = read(out[0], buffer, sizeof buffer);
      if (n <= 0) break;
      text.append(buffer, static_cast<std::size_t>(n));
    }
    close(out[0]);
    const std::string prefix = "listening on ";
    const auto at = text.find(prefix);
    const auto end = text.find('\n');
    EXPECT_NE(at, std::string::npos) << "the server did not start: " << text << "\n" << log();
    if (at == std::string::npos || end == std::string::npos) return {};
    return text.substr(at + prefix.size(), end - at - prefix.size());
  }

  int reap(std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (pid_ > 0) {
      const pid_t r = waitpid(pid_, &status, WNOHANG);
      if (r == pid_) {
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      if (std::chrono::steady_clock::now() > deadline) {
        ::kill(pid_, SIGKILL);
        waitpid(pid_, &status, 0);
        pid_ = -1;
        return -1;
      }
      std::this_thread::sleep_for(10ms);
    }
    return -1;
  }

  static inline int started_ = 0;
  std::filesystem::path log_;
  std::string address_;
  pid_t pid_ = -1;
};

// Calls through a client and steps its world until the result arrives (at most 20 s).
template <class Request>
BackendResult<typename Request::Reply> awaitCall(World& world, BackendClient& backend, const Request& request) {
  std::optional<BackendResult<typename Request::Reply>> result;
  backend.call(
      request, [&](const auto& reply) { result.emplace(reply); }, [&](const BackendError& e) { result.emplace(e); });
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  while (!result && std::chrono::steady_clock::now() < deadline) {
    world.step();
    if (!result) std::this_thread::sleep_for(1ms);
  }
  EXPECT_TRUE(result.has_value()) << "no result within 20 s";
  return result ? *result
                : BackendResult<typename Request::Reply>(backendError(BackendErrorCode::Unavailable, "no reply"));
}

// The store a server runs on, opened beside it as an operator command would.
inline std::unique_ptr<BackendStore> openStore(const TestStore& where) {
  auto store = BackendStore::open(where.options(false));
  EXPECT_TRUE(store.ok()) << store.error();
  return store ? std::move(store).value() : nullptr;
}

}  // namespace skirmish::test
