/*
 * Serves the backend's operations as JSON over HTTP. open() checks the options and start()
 * prepares the store, the HTTP server, its routes and the port, so run() only has to listen. An
 * operation passes the rate limit, then JSON parsing, then dispatch(), which sends it to the
 * shared group commit or to the calling worker's own core. The outcome becomes the response, a
 * metrics entry and one log line. Workers share the rate limiters, the metrics and the map of
 * cores, but each uses only its own core.
 */
#include "services/backend/backend_server.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <array>

#include "platform/backend/json_dispatch.h"

namespace skirmish {

namespace {

using Code = BackendErrorCode;

// The operations that change the store, which share commits. Any other operation runs on
// its worker's own core; one misplaced here would still be correct, only slower.
constexpr std::array kWrites{
    SignInWithDeviceIdRequest::kOperation, SignInWithCustomIdRequest::kOperation, UpdateDisplayNameRequest::kOperation,
    UpdatePlayerDataRequest::kOperation,   AddCurrencyRequest::kOperation,        PurchaseItemRequest::kOperation,
};

bool isWrite(std::string_view operation) {
  return std::find(kWrites.begin(), kWrites.end(), operation) != kWrites.end();
}

bool isSignIn(std::string_view operation) {
  return operation == SignInWithDeviceIdRequest::kOperation || operation == SignInWithCustomIdRequest::kOperation;
}

bool isKnown(std::string_view operation) {
  const auto names = backendOperations();
  return std::find(names.begin(), names.end(), operation) != names.end();
}

// The result points into the request's header, so it must not outlive `req`. A missing header and
// another scheme both give an empty ticket, which allowed() then limits by address.
std::string_view bearerTicket(const httplib::Request& req) {
  constexpr std::string_view kScheme = "Bearer ";
  const auto it = req.headers.find("Authorization");
  if (it == req.headers.end()) return {};
  std::string_view value = it->second;
  return value.starts_with(kScheme) ? value.substr(kScheme.size()) : std::string_view();
}

// A message quoting a cut-off id may end inside a UTF-8 sequence: replaced, not thrown.
std::string jsonText(const Json& json) { return json.dump(-1, ' ', false, Json::error_handler_t::replace); }

void answer(httplib::Response& res, const BackendResult<Json>& result) {
  res.status = result.ok() ? 200 : httpStatus(result.error().code);
  res.set_content(result.ok() ? jsonText(result.value()) : jsonText(errorToJson(result.error())), "application/json");
}

// Formats the two counters in Prometheus' text form. Their ratio shows how well grouping works: 3
// commits for 12 operations means four writes shared each commit on average.
std::string commitMetrics(std::uint64_t commits, std::uint64_t operations) {
  return "# TYPE skirmish_backend_commits_total counter\nskirmish_backend_commits_total " + std::to_string(commits) +
         "\n# TYPE skirmish_backend_committed_operations_total counter\n" +
         "skirmish_backend_committed_operations_total " + std::to_string(operations) + "\n";
}

}  // namespace

int httpStatus(BackendErrorCode code) {
  switch (code) {
    case Code::InvalidRequest:
      return 400;
    case Code::NotSignedIn:
    case Code::SessionExpired:
      return 401;
    case Code::UnknownOperation:
      return 404;
    case Code::RateLimited:
      return 429;
    case Code::StoreFailure:
    case Code::Unavailable:
      return 503;
    // Codes without a case of their own end here, so a new BackendErrorCode answers 409 until it
    // is given one.
    default:
      return 409;
  }
}

bool isLoopbackHost(std::string_view host) {
  if (host == "localhost") return true;
  // inet_pton needs a terminated string, which a string_view does not promise.
  const std::string text(host);
  in_addr v4{};
  if (inet_pton(AF_INET, text.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
  in6_addr v6{};
  // Names other than "localhost" are not resolved: they parse as neither form and count as outside
  // loopback.
  return inet_pton(AF_INET6, text.c_str(), &v6) == 1 && IN6_IS_ADDR_LOOPBACK(&v6);
}

Result<std::unique_ptr<BackendServer>> BackendServer::open(BackendServerOptions options,
                                                           std::shared_ptr<spdlog::logger> log) {
  using Out = Result<std::unique_ptr<BackendServer>>;
  // Either file alone counts as asking for TLS, so a forgotten second one is an error and not a
  // silent fall back to plain HTTP.
  const bool tls = !options.tlsCert.empty() || !options.tlsKey.empty();
  if (tls && (options.tlsCert.empty() || options.tlsKey.empty())) {
    return Out::failure("TLS needs both --tls-cert and --tls-key");
  }
  if (!tls && !options.insecure && !isLoopbackHost(options.host)) {
    return Out::failure("binding " + options.host +
                        " (not loopback) needs --tls-cert and --tls-key, or --insecure to serve plain HTTP there");
  }
  if (options.threads < 1) return Out::failure("--threads must be at least 1");
  // The constructor is private, so std::make_unique cannot call it.
  std::unique_ptr<BackendServer> server(new BackendServer(std::move(options), std::move(log)));
  if (Status s = server->start(); !s) return s;
  return server;
}

// The rate limiters read `options_`, not the parameter, which has been moved from by then. This
// relies on `options_` being declared before them in the class.
BackendServer::BackendServer(BackendServerOptions options, std::shared_ptr<spdlog::logger> log)
    : options_(std::move(options)),
      log_(std::move(log)),
      clock_(std::make_shared<SystemBackendClock>()),
      ticketRate_(options_.perTicket),
      signInRate_(options_.signInsPerAddress) {}

// Defined here because the header only forward-declares httplib::Server, and unique_ptr needs the
// complete type to delete it.
BackendServer::~BackendServer() = default;

// Opens the store first, with the caller's options, and binds the port last, so a store or
// certificate failure never takes the port. On PostgreSQL this first core only prepares the store
// and is dropped on return.
Status BackendServer::start() {
  auto writer = BackendCore::open(options_.store, clock_, options_.core);
  if (!writer) return writer.status();
  log_->info("store: {}", writer.value()->store().name());
  // PostgreSQL takes concurrent writers and shares the syncs of their commits itself: each
  // worker writes on its own connection.
  if (options_.store.database.empty()) {
    // With grouping off the limit is 1: each write commits by itself but still goes through this
    // one object.
    writes_ = std::make_unique<GroupCommit>(std::move(writer).value(), options_.groupCommit ? options_.maxBatch : 1);
  }
  // Workers' cores open an existing store: creating and seeding happened above, once.
  options_.store.createIfMissing = false;

  if (!options_.tlsCert.empty()) {
    auto ssl = std::make_unique<httplib::SSLServer>(options_.tlsCert.c_str(), options_.tlsKey.c_str());
    if (!ssl->is_valid()) {
      return Status::failure("cannot load the TLS certificate " + options_.tlsCert.string() + " and key " +
                             options_.tlsKey.string());
    }
    http_ = std::move(ssl);
  } else {
    http_ = std::make_unique<httplib::Server>();
  }
  const int threads = options_.threads;
  // httplib calls this when it starts listening and owns the queue it gets.
  http_->new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<std::size_t>(threads)); };
  http_->set_payload_max_length(options_.maxBodyBytes);
  http_->set_read_timeout(options_.ioTimeout);
  http_->set_write_timeout(options_.ioTimeout);
  // A connection holds its worker while it is kept alive; closing it after 1000 requests gives
  // others a turn.
  http_->set_keep_alive_max_count(1000);
  // Answers are small: sent at once, not held back for more to fill a segment.
  http_->set_tcp_nodelay(true);
  route();
  // bind_to_any_port returns the port or -1 while bind_to_port returns a bool, so the latter is
  // mapped to the same form: with 8480 in use, port_ becomes -1 and the check below fails.
  port_ = options_.port == 0 ? http_->bind_to_any_port(options_.host)
                             : (http_->bind_to_port(options_.host, options_.port) ? options_.port : -1);
  if (port_ < 0) {
    return Status::failure("cannot listen on " + options_.host + ":" + std::to_string(options_.port) +
                           " (in use, or not an address of this machine)");
  }
  return Status::success();
}

// The certificate alone is enough to test, since open() refuses one file without the other.
bool BackendServer::tls() const { return !options_.tlsCert.empty(); }

bool BackendServer::run() { return http_->listen_after_bind(); }

void BackendServer::stop() { http_->stop(); }

void BackendServer::route() {
  // The pattern takes a single path segment: /v1/a/b matches no route and ends as a 404 in the
  // error handler below.
  http_->Post(R"(/v1/([^/]+))",
              [this](const httplib::Request& req, httplib::Response& res) { handleOperation(req, res); });
  http_->Get("/health", [this](const httplib::Request&, httplib::Response& res) { handleHealth(res); });
  http_->Get("/metrics", [this](const httplib::Request&, httplib::Response& res) {
    // Relaxed is enough: the count orders no other data.
    const std::uint64_t alone = writesAlone_.load(std::memory_order_relaxed);
    res.set_content(metrics_.text() + (writes_ ? commitMetrics(writes_->commits(), writes_->operations())
                                               : commitMetrics(alone, alone)),
                    "text/plain; version=0.0.4");
  });
  // httplib answers a body past the limit (413) or a malformed request (400) itself; give
  // those the error form clients read.
  http_->set_error_handler(
      httplib::Server::HandlerWithResponse([this](const httplib::Request&, httplib::Response& res) {
        // httplib calls this for every error status, including those set by answer() and
        // handleHealth(). Their bodies are already written and must be kept.
        if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
        const Code code = res.status == 404 ? Code::UnknownOperation : Code::InvalidRequest;
        const std::string message =
            res.status == 413 ? "the request is larger than " + std::to_string(options_.maxBodyBytes) + " bytes"
                              : "HTTP status " + std::to_string(res.status);
        res.set_content(errorToJson(backendError(code, message)).dump(), "application/json");
        return httplib::Server::HandlerResponse::Handled;
      }));
  // The exception's text goes to the log only; the caller gets a fixed message with status 503.
  http_->set_exception_handler([this](const httplib::Request&, httplib::Response& res, std::exception_ptr ep) {
    try {
      std::rethrow_exception(ep);
    } catch (const std::exception& e) {
      log_->error("a request failed: {}", e.what());
    }
    answer(res, backendError(Code::StoreFailure, "the server failed"));
  });
}

// Finds or opens the core of the calling thread. The lock guards the map, not the core's use, so
// the pointer must stay on this thread. It remains valid after the lock is released, because
// entries are not erased and a rehash moves only the unique_ptr.
BackendResult<BackendCore*> BackendServer::threadCore() {
  std::lock_guard lock(coresMutex_);
  auto& core = cores_[std::this_thread::get_id()];
  if (!core) {
    auto opened = BackendCore::open(options_.store, clock_, options_.core);
    // The map entry stays null on failure, so the worker's next request tries to open the store
    // again.
    if (!opened) {
      log_->error("cannot open the store: {}", opened.error());
      return backendError(Code::StoreFailure, "the store cannot be opened");
    }
    core = std::move(opened).value();
  }
  return core.get();
}

CommitOutcome BackendServer::dispatch(std::string_view operation, std::string_view ticket, const Json& body) {
  const bool write = isWrite(operation);
  // `writes_` is null on PostgreSQL, where a write continues below on the worker's own core.
  if (write && writes_) return writes_->run(operation, ticket, body);
  auto core = threadCore();
  if (!core) return CommitOutcome{core.error(), {}};
  if (write) writesAlone_.fetch_add(1, std::memory_order_relaxed);
  BackendResult<Json> result = dispatchJson(*core.value(), operation, ticket, body);
  // No other request can run on this core between the two calls, as it belongs to this thread.
  return CommitOutcome{std::move(result), core.value()->lastAccountId()};
}

bool BackendServer::allowed(std::string_view operation, std::string_view ticket, const httplib::Request& req) {
  // Callers without a ticket are told apart by address; otherwise they would all share the limit
  // of the empty ticket.
  if (isSignIn(operation) || ticket.empty()) return signInRate_.allow(req.remote_addr);
  return ticketRate_.allow(ticket);
}

CommitOutcome BackendServer::serve(const std::string& operation, std::string_view ticket, const httplib::Request& req) {
  // Checked before parsing, so a refused request does not cost the work of reading its JSON.
  if (!allowed(operation, ticket, req)) {
    return CommitOutcome{backendError(Code::RateLimited, "too many requests; try again in a moment"), {}};
  }
  // An empty body stands for {}. The last argument turns exceptions off: bad JSON comes back as a
  // discarded value.
  Json body = req.body.empty() ? Json::object() : Json::parse(req.body, nullptr, false);
  if (body.is_discarded()) {
    return CommitOutcome{backendError(Code::InvalidRequest, "the request body is not JSON"), {}};
  }
  return dispatch(operation, ticket, body);
}

void BackendServer::handleOperation(const httplib::Request& req, httplib::Response& res) {
  const auto started = std::chrono::steady_clock::now();
  const std::string operation = req.matches[1];
  const CommitOutcome outcome = serve(operation, bearerTicket(req), req);
  answer(res, outcome.result);
  // The time covers the limit check, the operation and building the answer, but not sending it,
  // which httplib does after this returns.
  const auto took = std::chrono::steady_clock::now() - started;
  std::optional<Code> code;
  if (!outcome.result.ok()) code = outcome.result.error().code;
  metrics_.record(operation, code, took);
  // The name of an unknown operation is the caller's text: it stays out of the log.
  log_->info("{} account={} status={}{} {:.2f} ms", isKnown(operation) ? operation : std::string("(unknown)"),
             outcome.accountId.empty() ? "-" : outcome.accountId, res.status,
             code ? " " + std::string(errorCodeName(*code)) : std::string(),
             std::chrono::duration<double, std::milli>(took).count());
}

// Checks the store through the calling worker's core, opening one if needed, so a store that
// cannot be opened also answers 503. The reason goes to the log, not to the caller.
void BackendServer::handleHealth(httplib::Response& res) {
  auto core = threadCore();
  Status s = core ? core.value()->checkHealth() : Status::failure(core.error().message);
  if (!s) log_->error("health check: {}", s.error());
  res.status = s ? 200 : 503;
  res.set_content(s ? "ok\n" : "unwell\n", "text/plain");
}

}  // namespace skirmish
