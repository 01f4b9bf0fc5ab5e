/*
 * Fetches http(s) addresses on worker threads and hands addresses to the desktop's browser. A
 * download gets a Download record with its own thread; fetch runs the request there and the result
 * goes to World::post instead of straight to the callback. parseAddress checks the address before
 * either the network or the browser sees it. The record's mutex guards the client pointer and the
 * cancel flag, through which the destructor stops running requests before it joins their threads.
 */
#include <httplib.h>
#include <spawn.h>
#include <sys/wait.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>

#include "platform/backend.h"
#include "platform/web.h"

extern char** environ;

namespace skirmish {

namespace {

struct Address {
  std::string origin;  // "https://host:port"
  std::string path;    // "/path?query"
};

// Only plain http(s) addresses without credentials, spaces or control characters reach
// the network or the browser.
Result<Address> parseAddress(std::string_view address) {
  using Out = Result<Address>;
  std::string_view rest;
  std::string_view scheme;
  for (std::string_view s : {std::string_view("http://"), std::string_view("https://")}) {
    if (address.substr(0, s.size()) == s) {
      scheme = s;
      rest = address.substr(s.size());
    }
  }
  if (scheme.empty()) {
    return Out::failure("\"" + std::string(address.substr(0, 64)) + "\" is not an http:// or https:// address");
  }
  for (char c : address) {
    if (static_cast<unsigned char>(c) <= ' ' || c == 0x7F) {
      return Out::failure("the address contains spaces or control characters");
    }
  }
  // For "host:81?x=1#top" the cut falls at the question mark: the authority is "host:81" and the
  // tail becomes "/?x=1". The fragment goes because HTTP does not send it to the server.
  const std::size_t cut = rest.find_first_of("/?#");
  const std::string_view authority = rest.substr(0, cut);
  if (authority.empty() || authority.find('@') != std::string_view::npos) {
    return Out::failure("the address has no host, or carries credentials");
  }
  std::string path = cut == std::string_view::npos ? "/" : std::string(rest.substr(cut));
  if (path.front() != '/') path.insert(path.begin(), '/');
  if (const std::size_t hash = path.find('#'); hash != std::string::npos) path.erase(hash);
  return Address{std::string(scheme) + std::string(authority), path};
}

std::string seconds(double s) {
  // std::to_string prints six decimals: 2.5 gives "2.500000", cut to "2.5", and 10 gives "10.",
  // cut to "10".
  std::string text = std::to_string(s);
  text.erase(text.find_last_not_of('0') + 1);
  if (text.back() == '.') text.pop_back();
  return text + " s";
}

}  // namespace

struct WebAccess::Download {
  std::thread thread;
  std::mutex mutex;
  httplib::Client* client = nullptr;  // while the request runs
  bool cancelled = false;
  std::atomic<bool> finished{false};

  DownloadResult fetch(const Address& address, double timeout, std::size_t maxBytes);
  void cancel() {
    std::lock_guard lock(mutex);
    cancelled = true;
    if (client != nullptr) client->stop();
  }
};

DownloadResult WebAccess::Download::fetch(const Address& address, double timeout, std::size_t maxBytes) {
  const auto limit = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::duration<double>(timeout));
  httplib::Client http(address.origin);
  http.set_connection_timeout(limit);
  http.set_read_timeout(limit);
  http.set_write_timeout(limit);
  http.set_follow_location(true);
  {
    // Testing the flag and publishing the client under one lock leaves no gap: a cancel either
    // came before and is seen here, or comes later and finds a client to stop.
    std::lock_guard lock(mutex);
    if (cancelled) return {0, {}, "cancelled"};
    client = &http;
  }
  // The socket time-outs bound each wait; this bounds the whole download.
  const auto deadline = std::chrono::steady_clock::now() + limit;
  DownloadResult result;
  bool late = false;
  bool tooLong = false;
  // The deadline is tested as data arrives. With a 10 s limit, a server sending a little every 3 s
  // does not trip the read time-out, but its first piece after 10 s ends the download.
  auto response = http.Get(address.path, [&](const char* data, std::size_t size) {
    late = std::chrono::steady_clock::now() > deadline;
    // Tested before appending, so the body stays within maxBytes: with a limit of 1000, 900 held
    // and 200 arriving, it stops at 900.
    tooLong = result.body.size() + size > maxBytes;
    if (late || tooLong) return false;  // aborts the download
    result.body.append(data, size);
    return true;
  });
  {
    // The client is a local of this method, so cancel() must lose sight of it before it is
    // destroyed. A cancel during the request wins over whatever arrived.
    std::lock_guard lock(mutex);
    client = nullptr;
    if (cancelled) return {0, {}, "cancelled"};
  }
  if (response) result.status = response->status;
  // An abort from the receiver also leaves the response empty, so late and tooLong are tested
  // ahead of the library's own error text.
  if (late || (!response &&
               (response.error() == httplib::Error::ConnectionTimeout || response.error() == httplib::Error::Read))) {
    result.error = "timed out after " + seconds(timeout);
  } else if (tooLong) {
    result.error = "the answer is longer than " + std::to_string(maxBytes) + " bytes";
  } else if (!response) {
    result.error = httplib::to_string(response.error());
  } else if (!result.ok()) {
    result.error = "HTTP status " + std::to_string(result.status);
  }
  return result;
}

WebAccess::WebAccess(World& world, WebSettings settings) : world_(world), settings_(std::move(settings)) {}

WebAccess::~WebAccess() {
  // Cancelling all of them before the first join lets the requests wind down together, not one
  // after another.
  for (auto& d : downloads_) d->cancel();
  for (auto& d : downloads_) {
    if (d->thread.joinable()) d->thread.join();
  }
}

void WebAccess::reapFinished() {
  std::erase_if(downloads_, [](const std::shared_ptr<Download>& d) {
    // The worker sets finished after delivering, so this join is short. Erasing without it would
    // destroy a joinable std::thread, which terminates the program.
    if (!d->finished) return false;
    d->thread.join();
    return true;
  });
}

DownloadResult WebAccess::backendHealth() const {
  BackendClient* backend = world_.system<BackendClient>();
  if (backend == nullptr) return {0, {}, "this world has no backend"};
  if (Status s = backend->checkHealth(); !s) return {503, {}, "the backend is unwell: " + s.error()};
  return {200, "ok", {}};
}

void WebAccess::download(std::string address, std::function<void(const DownloadResult&)> done, double timeoutSeconds) {
  reapFinished();
  const double timeout = timeoutSeconds > 0.0 ? timeoutSeconds : settings_.timeoutSeconds;
  World& world = world_;
  // A posted result may run after this object is gone; the weak pointer then fails to lock and
  // done is skipped.
  auto deliver = [&world, alive = std::weak_ptr<bool>(alive_), done = std::move(done)](DownloadResult r) {
    world.post([alive, done, r = std::move(r)] {
      if (alive.lock() && done) done(r);
    });
  };
  if (address == kBackendHealthAddress) return deliver(backendHealth());
  auto parsed = parseAddress(address);
  if (!parsed) return deliver({0, {}, parsed.error()});
  auto d = std::make_shared<Download>();
  // The worker gets a raw pointer because the record owns the thread: with a shared one, the
  // worker could drop the last reference and destroy its own thread object.
  Download* raw = d.get();
  d->thread = std::thread(
      [raw, where = std::move(parsed).value(), timeout, max = settings_.maxBytes, deliver = std::move(deliver)] {
        deliver(raw->fetch(where, timeout, max));
        raw->finished = true;
      });
  downloads_.push_back(std::move(d));
}

void WebAccess::probe(std::function<void(const DownloadResult&)> done) {
  download(settings_.probeAddress, std::move(done));
}

Status WebAccess::openUrl(std::string_view address) {
  auto parsed = parseAddress(address);
  if (!parsed) {
    world_.log().warn("web: not opening {}", parsed.error());
    return Status::failure(parsed.error());
  }
  opened_.emplace_back(address);
  if (settings_.headless) {
    world_.log().info("web: would open {}", address);
    return Status::success();
  }
  // No shell: the address is one argument of the desktop's opener.
  std::string url(address);
  char opener[] = "xdg-open";
  char* argv[] = {opener, url.data(), nullptr};
  pid_t pid = 0;
  // posix_spawnp returns the error number itself, so strerror takes rc and not errno.
  if (const int rc = posix_spawnp(&pid, opener, nullptr, nullptr, argv, environ); rc != 0) {
    return Status::failure("cannot start xdg-open: " + std::string(std::strerror(rc)));
  }
  // An exited child stays a zombie until it is waited for; the detached thread does that without
  // blocking the caller.
  std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
  return Status::success();
}

}  // namespace skirmish
