/*
 * Carries backend calls over HTTP on a worker thread, so that send() does not wait for the
 * network. send() queues a serialised request; work() takes the oldest, has carry() turn it into
 * one POST and the reply into a result, and posts that to the world. The queue, stopping_ and
 * active_ are shared between the threads and touched only with mutex_ held. open() checks the
 * address before the constructor starts the worker, and the destructor joins it.
 */
#include "platform/backend/http_backend.h"

#include <httplib.h>

#include <chrono>

#include "platform/backend/json_dispatch.h"

namespace skirmish {

namespace {

using Code = BackendErrorCode;

struct Address {
  std::string origin;
  std::string prefix;
};

// Only plain http(s) addresses without credentials, spaces, control characters, queries
// or fragments: the routes are appended to it.
Result<Address> parseBackendUrl(std::string_view url) {
  using Out = Result<Address>;
  std::string_view rest;
  std::string_view scheme;
  for (std::string_view s : {std::string_view("http://"), std::string_view("https://")}) {
    if (url.starts_with(s)) {
      scheme = s;
      rest = url.substr(s.size());
    }
  }
  if (scheme.empty()) return Out::failure("the backend address must start with http:// or https://");
  for (char c : url) {
    // The cast keeps bytes from 0x80 up out of the control range: where char is signed they are
    // negative and would compare below a space.
    if (static_cast<unsigned char>(c) <= ' ' || c == 0x7F || c == '?' || c == '#') {
      return Out::failure("the backend address contains spaces, control characters, '?' or '#'");
    }
  }
  const std::size_t slash = rest.find('/');
  const std::string_view authority = rest.substr(0, slash);
  if (authority.empty() || authority.find('@') != std::string_view::npos) {
    return Out::failure("the backend address has no host, or carries credentials");
  }
  std::string prefix = slash == std::string_view::npos ? std::string() : std::string(rest.substr(slash));
  while (!prefix.empty() && prefix.back() == '/') prefix.pop_back();
  return Address{std::string(scheme) + std::string(authority), prefix};
}

}  // namespace

Result<std::unique_ptr<HttpBackend>> HttpBackend::open(World& world, HttpBackendOptions options) {
  auto address = parseBackendUrl(options.url);
  if (!address) return address.status();
  // The constructor is private, out of make_unique's reach. Address owns its strings, so moving
  // options does not disturb them.
  return std::unique_ptr<HttpBackend>(
      new HttpBackend(world, std::move(options), std::move(address->origin), std::move(address->prefix)));
}

HttpBackend::HttpBackend(World& world, HttpBackendOptions options, std::string origin, std::string prefix)
    : world_(world), options_(std::move(options)), origin_(std::move(origin)), prefix_(std::move(prefix)) {
  // Started in the body, once the members that work() uses are initialised.
  worker_ = std::thread([this] { work(); });
}

HttpBackend::~HttpBackend() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    calls_.clear();
    // The worker resets active_ under this mutex before its client goes away, so a non-null
    // pointer here still points to a live client.
    if (active_ != nullptr) active_->stop();
  }
  wake_.notify_all();
  worker_.join();
}

std::unique_ptr<httplib::Client> HttpBackend::makeClient() const {
  auto http = std::make_unique<httplib::Client>(origin_);
  // Fractions of a second survive down to the microsecond: 0.25 becomes 250000.
  const auto limit =
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::duration<double>(options_.timeoutSeconds));
  http->set_connection_timeout(limit);
  http->set_read_timeout(limit);
  http->set_write_timeout(limit);
  http->set_keep_alive(true);
  http->set_tcp_nodelay(true);
  http->enable_server_certificate_verification(true);
  if (!options_.caFile.empty()) http->set_ca_cert_path(options_.caFile.c_str());
  return http;
}

void HttpBackend::send(std::string_view operation, const std::string& ticket, Json request,
                       std::function<void(BackendResult<Json>)> done) {
  {
    std::lock_guard lock(mutex_);
    calls_.push_back(Call{std::string(operation), ticket, request.dump(), std::move(done)});
  }
  wake_.notify_one();
}

void HttpBackend::work() {
  // One client for the thread's whole life, so that keep-alive can reuse the connection from call
  // to call.
  const auto http = makeClient();
  for (;;) {
    Call call;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [&] { return stopping_ || !calls_.empty(); });
      if (stopping_) return;
      call = std::move(calls_.front());
      calls_.pop_front();
      // Set under the same lock as the test of stopping_: either the worker sees the stop and
      // returns, or the destructor finds the client to stop.
      active_ = http.get();
    }
    BackendResult<Json> result = carry(*http, call);
    // The lock is held through the post, so no result reaches the world once the destructor has
    // set stopping_.
    std::lock_guard lock(mutex_);
    active_ = nullptr;
    if (stopping_) return;
    world_.post([done = std::move(call.done), result = std::move(result)]() mutable { done(std::move(result)); });
  }
}

BackendError HttpBackend::unreachable(std::string_view why) const {
  return backendError(Code::Unavailable, "the backend at " + origin_ + " cannot be reached: " + std::string(why));
}

BackendResult<Json> HttpBackend::carry(httplib::Client& http, const Call& call) const {
  httplib::Headers headers;
  if (!call.ticket.empty()) headers.emplace("Authorization", "Bearer " + call.ticket);
  auto response = http.Post(prefix_ + "/v1/" + call.operation, headers, call.body, "application/json");
  if (!response) return unreachable(httplib::to_string(response.error()));
  // With exceptions off, a malformed body gives a discarded value, which both branches below test
  // for.
  Json body = Json::parse(response->body, nullptr, false);
  if (response->status == 200) {
    if (body.is_discarded()) return unreachable("the reply is not JSON");
    return body;
  }
  // An error page from a proxy, say a 502 in HTML, ends here as Unavailable; a JSON body goes on
  // to errorFromJson.
  if (body.is_discarded()) return unreachable("HTTP status " + std::to_string(response->status));
  return errorFromJson(body);
}

Status HttpBackend::checkHealth() {
  // A client of its own, because this runs on the caller's thread while the worker may be using
  // the other one.
  const auto http = makeClient();
  auto response = http->Get(prefix_ + "/health");
  if (!response) return Status::failure(unreachable(httplib::to_string(response.error())).message);
  if (response->status != 200) {
    return Status::failure("the backend is unwell: HTTP status " + std::to_string(response->status));
  }
  return Status::success();
}

}  // namespace skirmish
