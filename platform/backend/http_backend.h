#pragma once
// The backend over HTTP: each operation is `POST <url>/v1/<Operation>` with the request's
// JSON as the body and the session ticket as `Authorization: Bearer`; the answer is the
// reply's JSON (200) or the error's (any other status).
//
// One worker thread per client carries the calls one at a time, in call order, and posts
// each result to the world. A refused connection, a time-out or an answer that does not
// decode is `Unavailable`. Nothing is retried here: a caller that retries a match payment
// sends the same token again, so it is paid once.

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include "platform/backend.h"

namespace httplib {
class Client;
}

namespace skirmish {

struct HttpBackendOptions {
  // "http://host:port" or "https://host:port", optionally with a path the routes go under.
  std::string url;
  // https: the CA certificates (PEM) the server's certificate must chain to; empty: the system's.
  std::string caFile;
  // Bounds connecting, and each wait for sending or receiving.
  double timeoutSeconds = 10.0;
};

class HttpBackend final : public BackendClient {
 public:
  // Fails for an address that is not a plain http:// or https:// one.
  static Result<std::unique_ptr<HttpBackend>> open(World& world, HttpBackendOptions options);
  // Stops the call in flight and waits for the worker; pending results are dropped.
  ~HttpBackend() override;
  HttpBackend(const HttpBackend&) = delete;
  HttpBackend& operator=(const HttpBackend&) = delete;

  // GETs /health on the calling thread (blocks up to the time-out).
  Status checkHealth() override;
  // The address of the server's health check, for the connectivity probe.
  std::string healthAddress() const { return origin_ + prefix_ + "/health"; }

 protected:
  void send(std::string_view operation, const std::string& ticket, Json request,
            std::function<void(BackendResult<Json>)> done) override;

 private:
  struct Call {
    std::string operation;
    std::string ticket;
    std::string body;
    std::function<void(BackendResult<Json>)> done;
  };

  HttpBackend(World& world, HttpBackendOptions options, std::string origin, std::string prefix);
  std::unique_ptr<httplib::Client> makeClient() const;
  void work();
  BackendResult<Json> carry(httplib::Client& http, const Call& call) const;
  BackendError unreachable(std::string_view why) const;

  World& world_;
  HttpBackendOptions options_;
  std::string origin_;  // "https://host:port"
  std::string prefix_;  // "" or "/path"

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Call> calls_;
  bool stopping_ = false;
  httplib::Client* active_ = nullptr;  // the worker's client, while a call runs
  std::thread worker_;
};

}  // namespace skirmish
