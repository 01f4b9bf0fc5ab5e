// The game backend as a service: the backend core over HTTP on a store file or database.
#include <signal.h>

#include <CLI/CLI.hpp>
#include <iostream>
#include <thread>

#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

#include "platform/engine/assets.h"
#include "services/backend/backend_server.h"

namespace {

struct Settings {
  skirmish::BackendServerOptions server;
  std::string store = "backend.sqlite";
  std::string database;
  std::string config;
  double sessionHours = 24;
  int matchGrantSeconds = static_cast<int>(skirmish::kMatchGrantInterval.count());
  std::string logLevel = "info";
};

// The options write through references into s, so s must outlive the parse. capture_default_str
// puts the value a field holds at this moment into the help text, so defaults have to be set
// before this call.
void addOptions(CLI::App& app, Settings& s) {
  auto& o = s.server;
  app.add_option("--host", o.host, "address to listen on; outside loopback it needs TLS")->capture_default_str();
  app.add_option("--port", o.port, "port to listen on; 0 takes a free one")
      ->check(CLI::Range(0, 65535))
      ->capture_default_str();
  // Kept in a variable because --db names it in excludes: giving both options is a parse error.
  auto* store = app.add_option("--store", s.store, "the SQLite store file (created and seeded when missing)")
                    ->capture_default_str();
  app.add_option("--db", s.database,
                 "a PostgreSQL database URL, postgresql://USER@HOST:PORT/NAME, instead of --store (seeded when "
                 "empty; a password is best kept in PGPASSWORD or ~/.pgpass)")
      ->excludes(store);
  app.add_option("--config", s.config, "seed files for a new store (default: the assets' config)");
  app.add_option("--tls-cert", o.tlsCert, "PEM certificate (chain) to serve HTTPS with");
  app.add_option("--tls-key", o.tlsKey, "PEM private key of --tls-cert");
  app.add_flag("--insecure", o.insecure, "allow plain HTTP on an address outside loopback");
  app.add_option("--threads", o.threads, "worker threads (each serves one connection at a time)")
      ->check(CLI::Range(1, 1024))
      ->capture_default_str();
  app.add_option("--group-commit", o.groupCommit, "commit concurrent writes together (one sync for many)")
      ->capture_default_str();
  app.add_option("--max-batch", o.maxBatch, "most writes in one commit")
      ->check(CLI::Range(1, 100000))
      ->capture_default_str();
  app.add_option("--ticket-rate", o.perTicket.perSecond, "requests per second per session ticket; 0: unlimited")
      ->capture_default_str();
  app.add_option("--ticket-burst", o.perTicket.burst, "requests a session ticket may send at once")
      ->check(CLI::PositiveNumber)
      ->capture_default_str();
  app.add_option("--signin-rate", o.signInsPerAddress.perSecond,
                 "sign-ins (and calls without a ticket) per second per address; 0: unlimited")
      ->capture_default_str();
  app.add_option("--signin-burst", o.signInsPerAddress.burst, "sign-ins an address may send at once")
      ->check(CLI::PositiveNumber)
      ->capture_default_str();
  app.add_option("--session-hours", s.sessionHours, "how long a session ticket stays valid")
      ->check(CLI::PositiveNumber)
      ->capture_default_str();
  app.add_option("--match-grant-interval", s.matchGrantSeconds, "least seconds between two match grants of an account")
      ->check(CLI::NonNegativeNumber)
      ->capture_default_str();
  app.add_option("--log-level", s.logLevel, "trace, debug, info, warn, error or off")
      ->check(CLI::IsMember({"trace", "debug", "info", "warn", "error", "off"}))
      ->capture_default_str();
}

// SIGTERM and SIGINT are taken by one thread that stops the server; every other thread
// has them blocked, so none is interrupted mid-request.
sigset_t stopSignals() {
  // A local sigset_t starts with indeterminate contents, so it has to be emptied before signals
  // are added.
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGINT);
  return set;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"skirmish-backend: the game backend over HTTP (POST /v1/<Operation>, GET /health, GET /metrics)."};
  Settings s;
  addOptions(app, s);
  // Returns from main here on a bad option and also on --help, with the exit code CLI11 chooses.
  CLI11_PARSE(app, argc, argv);

  auto log = spdlog::stderr_logger_mt("backend");
  log->set_pattern("%Y-%m-%dT%H:%M:%S.%e %l %v");
  log->set_level(spdlog::level::from_str(s.logLevel));

  // The store path keeps its default even when --db is given, so both values are passed on and the
  // path alone does not show which store was chosen. Without --config the seed files come from the
  // config directory under the assets root.
  s.server.store = {s.store, true,
                    s.config.empty() ? skirmish::Assets::defaultRoot() / "config" : std::filesystem::path(s.config),
                    s.database};
  // Fractions of an hour count down to whole seconds: 1.5 hours becomes 5400 s, and anything below
  // a second is cut off.
  s.server.core.sessionLifetime = std::chrono::seconds(static_cast<std::int64_t>(s.sessionHours * 3600.0));
  s.server.core.matchGrantInterval = std::chrono::seconds(s.matchGrantSeconds);

  // Blocked before the server opens because a new thread inherits its creator's signal mask; a
  // thread with SIGTERM unblocked could take it with the default action and end the process at
  // once. sigwait below also needs the signals blocked.
  const sigset_t signals = stopSignals();
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  auto server = skirmish::BackendServer::open(s.server, log);
  if (!server) {
    std::cerr << "skirmish-backend: " << server.error() << "\n";
    return 1;
  }
  skirmish::BackendServer* running = server.value().get();
  // sigwait sleeps until one of the two signals is pending and takes it, so stop() runs on an
  // ordinary thread and not in a signal handler. The thread is detached because without a signal
  // it never wakes, and a join would hang.
  std::thread([signals, running, log] {
    int signal = 0;
    sigwait(&signals, &signal);
    log->info("signal {}: finishing the requests in flight", signal);
    running->stop();
  }).detach();

  // The port is asked of the server, not read from the settings, because --port 0 leaves the
  // choice open until it listens. std::endl flushes, so a process reading this through a pipe sees
  // it at once.
  std::cout << "listening on " << (server.value()->tls() ? "https" : "http") << "://" << s.server.host << ":"
            << server.value()->port() << std::endl;
  if (!running->run()) {
    std::cerr << "skirmish-backend: the server stopped on an error\n";
    return 1;
  }
  log->info("stopped");
  return 0;
}
