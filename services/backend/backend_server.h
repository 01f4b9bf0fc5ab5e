#pragma once
// The backend over HTTP: `POST /v1/<Operation>` for every operation of
// backendOperations(), the request's JSON as the body and the session ticket in an
// `Authorization: Bearer` header; 200 with the reply's JSON, or the error's JSON
// ({"Error", "ErrorMessage"}) with a status by its code. `GET /health` answers 200 while
// the store does; `GET /metrics` counts requests, errors and latencies.
//
// Every worker thread has its own core on the store; on an SQLite file writes go through
// one group commit (group_commit.h), on PostgreSQL each worker writes on its own. Requests are bounded in size, time
// and rate. The log names the operation, the account, the status and the time taken: never a ticket, an id or a body.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>

#include "common/result.h"
#include "platform/backend/backend_core.h"
#include "services/backend/group_commit.h"
#include "services/backend/rate_limiter.h"
#include "services/backend/request_metrics.h"

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace spdlog {
class logger;
}

namespace skirmish {

struct BackendServerOptions {
  std::string host = "127.0.0.1";
  int port = 8480;  // 0: any free port (see port())
  BackendStoreOptions store;
  BackendCoreOptions core;
  // Both needed for TLS, which any bind outside loopback needs unless `insecure`.
  std::filesystem::path tlsCert;
  std::filesystem::path tlsKey;
  bool insecure = false;
  int threads = 32;  // each holds one connection at a time and one core
  bool groupCommit = true;
  std::size_t maxBatch = 256;  // writes per commit
  std::size_t maxBodyBytes = 1 << 20;
  std::chrono::seconds ioTimeout{10};
  RateLimit perTicket{.perSecond = 50, .burst = 200};
  RateLimit signInsPerAddress{.perSecond = 50, .burst = 500};
};

// The HTTP status of an error's code.
int httpStatus(BackendErrorCode code);
// 127.0.0.0/8, ::1 and "localhost".
bool isLoopbackHost(std::string_view host);

class BackendServer {
 public:
  // Checks the options (a non-loopback bind without TLS is refused), opens (creating and
  // seeding) the store, loads the TLS files and binds. Messages name what to fix.
  static Result<std::unique_ptr<BackendServer>> open(BackendServerOptions options, std::shared_ptr<spdlog::logger> log);
  ~BackendServer();
  BackendServer(const BackendServer&) = delete;
  BackendServer& operator=(const BackendServer&) = delete;

  int port() const { return port_; }
  bool tls() const;
  // Serves until stop(); requests in flight when it is called are answered first. False
  // when serving failed.
  bool run();
  // From any thread: stops accepting; run() returns once the requests in flight are done.
  void stop();

 private:
  BackendServer(BackendServerOptions options, std::shared_ptr<spdlog::logger> log);
  Status start();
  void route();
  void handleOperation(const httplib::Request& req, httplib::Response& res);
  void handleHealth(httplib::Response& res);
  BackendResult<BackendCore*> threadCore();
  CommitOutcome dispatch(std::string_view operation, std::string_view ticket, const Json& body);
  bool allowed(std::string_view operation, std::string_view ticket, const httplib::Request& req);
  CommitOutcome serve(const std::string& operation, std::string_view ticket, const httplib::Request& req);

  BackendServerOptions options_;
  std::shared_ptr<spdlog::logger> log_;
  std::shared_ptr<const BackendClock> clock_;
  std::unique_ptr<httplib::Server> http_;
  std::unique_ptr<GroupCommit> writes_;        // SQLite only
  std::atomic<std::uint64_t> writesAlone_{0};  // each its own commit (PostgreSQL)
  RequestMetrics metrics_;
  RateLimiter ticketRate_;
  RateLimiter signInRate_;
  int port_ = 0;

  std::mutex coresMutex_;
  std::unordered_map<std::thread::id, std::unique_ptr<BackendCore>> cores_;
};

}  // namespace skirmish
