// skirmish-rooms: the realtime room server. One process holds the rooms of the regions it
// serves in memory; SIGTERM or SIGINT stops it cleanly (every peer told, exit status 0).
#include <poll.h>
#include <signal.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <chrono>
#include <cstdlib>
#include <iostream>

#include "services/rooms/redis_room_directory.h"
#include "services/rooms/room_server.h"

namespace {

constexpr int kStepMs = 5;
constexpr int kShutdownGraceMs = 1000;

// The stop signals arrive on a descriptor, read between steps; nothing runs in a handler.
int blockStopSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGINT);
  // A blocked signal stays pending until the descriptor is read; unblocked, its default action
  // would end the process first.
  if (sigprocmask(SIG_BLOCK, &set, nullptr) != 0) return -1;
  return signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
}

// The descriptor is non-blocking: with no signal pending the read fails at once and the answer is
// false. A successful read consumes the signal.
bool stopAsked(int signals) {
  signalfd_siginfo info;
  return read(signals, &info, sizeof info) == static_cast<ssize_t>(sizeof info);
}

// Sleeps for at most timeoutMs but returns as soon as a signal is pending. It does not read the
// signal, so stopAsked() still finds it, and poll's own result is not needed.
void waitForSignal(int signals, int timeoutMs) {
  pollfd watched{signals, POLLIN, 0};
  (void)poll(&watched, 1, timeoutMs);
}

std::string defaultLogLevel() {
  const char* env = std::getenv("SKIRMISH_LOG_LEVEL");
  return env != nullptr ? env : "info";
}

// Runs the server until a stop signal and returns the exit status: 0 after a clean stop, 1 when
// the signals, the server or the directory cannot be set up. The signals are blocked before the
// server starts, so that threads created later inherit the mask.
int serve(const skirmish::RoomServerSettings& settings) {
  auto log = std::make_shared<spdlog::logger>("rooms", std::make_shared<spdlog::sinks::stderr_color_sink_mt>());
  log->set_level(spdlog::level::from_str(settings.logLevel));
  log->flush_on(spdlog::level::info);
  const int signals = blockStopSignals();
  if (signals < 0) {
    log->error("cannot watch for stop signals");
    return 1;
  }
  auto server = skirmish::RoomServer::start(settings, log);
  if (!server) {
    log->error("{}", server.error());
    return 1;
  }
  skirmish::RoomServer& rooms = *server.value();
  log->info("listening on {} (UDP, no encryption)", skirmish::formatAddress(rooms.address()));
  std::unique_ptr<skirmish::RedisRoomDirectory> directory;
  if (!settings.redis.empty()) {
    const std::string self = settings.advertise.empty() ? skirmish::formatAddress(rooms.address()) : settings.advertise;
    auto connected = skirmish::RedisRoomDirectory::connect(
        {settings.redis, self, std::chrono::milliseconds(settings.directoryTtlMs)}, log);
    if (!connected) {
      log->error("{}", connected.error());
      return 1;
    }
    directory = std::move(connected).value();
    rooms.setDirectory(directory.get());
    log->info("room directory at {}, this server as {}", settings.redis, self);
  }
  const auto interval = std::chrono::duration<double>(settings.countersIntervalSeconds);
  // Five renewals fit in one time to live (10000 ms gives one every 2000 ms), so a single failed
  // renewal does not let the records lapse.
  const auto renewal = std::chrono::milliseconds(settings.directoryTtlMs / 5);
  auto nextCounters = std::chrono::steady_clock::now() + interval;
  auto nextRenewal = std::chrono::steady_clock::now() + renewal;
  const bool threaded = settings.ioThreads > 1;
  // Comes after setDirectory, so the I/O threads start with the directory already in place.
  if (threaded) rooms.startThreads();
  while (!stopAsked(signals)) {
    // With I/O threads this loop is left with the timed work and the wait for a signal; without
    // them it also drives the rooms through step().
    if (threaded) {
      waitForSignal(signals, kStepMs);
    } else {
      rooms.step(kStepMs);
    }
    const auto now = std::chrono::steady_clock::now();
    if (now >= nextCounters) {
      rooms.logCounters();
      // Stepping from the planned time keeps the rhythm: with a 60 s interval, a pass at 60.004 s
      // still plans the next for 120 s.
      nextCounters += std::chrono::duration_cast<std::chrono::steady_clock::duration>(interval);
    }
    if (directory && now >= nextRenewal) {
      const auto counted = rooms.counters();
      directory->refresh(counted.rooms, counted.peers);
      // Counted from now, so a late renewal is not followed by a burst of round trips to catch up.
      nextRenewal = now + renewal;
    }
  }
  rooms.stopThreads();
  log->info("stopping: disconnecting every peer");
  rooms.shutdown(kShutdownGraceMs);
  rooms.logCounters();
  // Comes after shutdown(), so names still held are not open to other servers while peers are
  // being disconnected.
  if (directory) directory->withdraw();
  close(signals);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{
      "skirmish-rooms: the realtime room server (UDP). ENet carries no encryption: it listens on loopback unless "
      "--bind is given; expose it only on a trusted network."};
  app.set_version_flag("--version", std::string("skirmish-rooms ") + SKIRMISH_VERSION);
  skirmish::RoomServerSettings settings;
  settings.logLevel = defaultLogLevel();
  skirmish::addRoomServerOptions(app, settings);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // --help and --version also arrive as a ParseError; exit() prints their text and returns 0 for
    // them, and an error status for a real mistake.
    return app.exit(e);
  }
  if (skirmish::Status s = skirmish::checkSettings(settings); !s) {
    std::cerr << "skirmish-rooms: " << s.error() << "\n";
    // Status 2 sets bad settings apart from a failed start, which gives 1.
    return 2;
  }
  return serve(settings);
}
