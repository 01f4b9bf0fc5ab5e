/*
 * Claims, renews and gives back names in Redis over one hiredis connection, which reachable()
 * opens and replaces when it has failed. The public calls on a directory take mutex_ and then use
 * private helpers that do not lock, since the mutex is not recursive. held_ is this server's own
 * list of claimed keys: claim() adds to it, releaseKey() removes from it, and refresh() renews
 * what it lists.
 */
#include "services/rooms/redis_room_directory.h"

#include <cstdarg>
#include <nlohmann/json.hpp>

namespace skirmish {

namespace {

// Seconds, then microseconds: half a second, used for connecting and for the reads and writes
// after it.
constexpr timeval kTimeout{0, 500000};

// Sets KEYS[1] to ARGV[1] for ARGV[2] ms unless another server holds it.
constexpr const char* kRenewScript =
    "local v = redis.call('get', KEYS[1]) "
    "if v == false or v == ARGV[1] then return redis.call('set', KEYS[1], ARGV[1], 'PX', ARGV[2]) end "
    "return false";
// Deletes KEYS[1] only while it is ARGV[1]'s.
constexpr const char* kReleaseScript =
    "if redis.call('get', KEYS[1]) == ARGV[1] then return redis.call('del', KEYS[1]) end return 0";

struct ReplyDeleter {
  void operator()(redisReply* r) const { freeReplyObject(r); }
};
using Reply = std::unique_ptr<redisReply, ReplyDeleter>;

}  // namespace

Result<std::unique_ptr<RedisRoomDirectory>> RedisRoomDirectory::connect(RedisDirectorySettings settings,
                                                                        std::shared_ptr<spdlog::logger> log) {
  using Out = Result<std::unique_ptr<RedisRoomDirectory>>;
  const auto colon = settings.endpoint.rfind(':');
  // The last colon splits host from port, so cache:6379 passes while :6379 and cache: are refused.
  // reachable() splits the same text again without checking and relies on this.
  if (colon == std::string::npos || colon == 0 || colon + 1 == settings.endpoint.size()) {
    return Out::failure("--redis must be HOST:PORT, not '" + settings.endpoint + "'");
  }
  // The constructor is private, so make_unique cannot reach it.
  std::unique_ptr<RedisRoomDirectory> directory(new RedisRoomDirectory(std::move(settings), std::move(log)));
  if (!directory->reachable())
    return Out::failure("cannot reach the room directory at " + directory->settings_.endpoint);
  directory->refresh(0, 0);
  if (!directory->reachable())
    return Out::failure("the room directory at " + directory->settings_.endpoint + " refused the server's record");
  return directory;
}

// Closes the connection only. Names not given back through release() or withdraw() stay in Redis
// until their time to live runs out.
RedisRoomDirectory::~RedisRoomDirectory() {
  if (context_ != nullptr) redisFree(context_);
}

bool RedisRoomDirectory::reachable() {
  // hiredis leaves err set after a failed exchange and such a context cannot be used again, so it
  // is freed and a new connection is tried.
  if (context_ != nullptr && context_->err == 0) return true;
  if (context_ != nullptr) {
    log_->warn("room directory {}: {}", settings_.endpoint, context_->errstr);
    redisFree(context_);
  }
  const auto colon = settings_.endpoint.rfind(':');
  const std::string host = settings_.endpoint.substr(0, colon);
  const int port = std::atoi(settings_.endpoint.c_str() + colon + 1);
  context_ = redisConnectWithTimeout(host.c_str(), port, kTimeout);
  if (context_ == nullptr || context_->err != 0) {
    if (context_ != nullptr) {
      log_->warn("room directory {}: {}", settings_.endpoint, context_->errstr);
      redisFree(context_);
    }
    context_ = nullptr;
    return false;
  }
  redisSetTimeout(context_, kTimeout);
  return true;
}

// Each %b takes two arguments, a pointer and a size_t length, so names with spaces or zero bytes
// pass unchanged. The caller owns the reply; wrapping it in Reply frees it.
redisReply* RedisRoomDirectory::command(const char* format, ...) {
  if (!reachable()) return nullptr;
  va_list args;
  va_start(args, format);
  void* reply = redisvCommand(context_, format, args);
  va_end(args);
  return static_cast<redisReply*>(reply);
}

std::string RedisRoomDirectory::roomKey(std::string_view region, std::string_view name) const {
  return "skirmish:room:" + std::string(region) + ":" + std::string(name);
}

RoomClaim RedisRoomDirectory::claim(std::string_view region, std::string_view name) {
  const std::lock_guard guard(mutex_);
  const std::string key = roomKey(region, name);
  const std::string& self = settings_.serverAddress;
  const Reply set(command("SET %b %b NX PX %lld", key.data(), key.size(), self.data(), self.size(),
                          static_cast<long long>(settings_.timeToLive.count())));
  if (!set || set->type == REDIS_REPLY_ERROR) return RoomClaim::Unavailable;
  // NX makes Redis answer nil, not a status, when the key exists. A name that lapses before the
  // GET below still counts as Taken.
  if (set->type != REDIS_REPLY_STATUS) {
    // Held already: by this server (a name whose release was lost) or by another.
    const Reply holder(command("GET %b", key.data(), key.size()));
    if (!holder) return RoomClaim::Unavailable;
    if (holder->type != REDIS_REPLY_STRING || std::string_view(holder->str, holder->len) != self)
      return RoomClaim::Taken;
  }
  // Recorded also when the name was already this server's, so refresh() renews it and release()
  // can give it back.
  held_.insert(key);
  return RoomClaim::Claimed;
}

std::string RedisRoomDirectory::holderElsewhere(std::string_view region, std::string_view name) {
  const std::lock_guard guard(mutex_);
  const std::string key = roomKey(region, name);
  const Reply holder(command("GET %b", key.data(), key.size()));
  // An empty answer covers cases the caller cannot tell apart: nobody holds the name, this server
  // holds it, or Redis could not be asked.
  if (!holder || holder->type != REDIS_REPLY_STRING) return {};
  std::string address(holder->str, holder->len);
  return address == settings_.serverAddress ? std::string() : address;
}

void RedisRoomDirectory::release(std::string_view region, std::string_view name) {
  const std::lock_guard guard(mutex_);
  releaseKey(roomKey(region, name));
}

void RedisRoomDirectory::releaseKey(std::string key) {
  // A name not held sends nothing. Erasing before the command lets the loop in withdraw() end even
  // when Redis cannot be reached.
  if (held_.erase(key) == 0) return;
  const std::string& self = settings_.serverAddress;
  // A release that fails leaves the name to lapse with its time to live.
  const Reply done(command("EVAL %s 1 %b %b", kReleaseScript, key.data(), key.size(), self.data(), self.size()));
}

void RedisRoomDirectory::refresh(std::size_t rooms, std::size_t peers) {
  const std::lock_guard guard(mutex_);
  // The append calls below use context_ directly and not through command(), so the connection has
  // to be checked here.
  if (!reachable()) return;
  const std::string key = "skirmish:server:" + settings_.serverAddress;
  const std::string record =
      nlohmann::json{{"address", settings_.serverAddress}, {"rooms", rooms}, {"peers", peers}}.dump();
  const std::string ttl = std::to_string(settings_.timeToLive.count());
  const std::string& self = settings_.serverAddress;
  // One round trip for all: the commands are pipelined, then their replies read.
  redisAppendCommand(context_, "SET %b %b PX %b", key.data(), key.size(), record.data(), record.size(), ttl.data(),
                     ttl.size());
  for (const std::string& room : held_) {
    redisAppendCommand(context_, "EVAL %s 1 %b %b %b", kRenewScript, room.data(), room.size(), self.data(), self.size(),
                       ttl.data(), ttl.size());
  }
  // One reply for the server's record and one for each name: 3 names make 4. Each has to be read,
  // or a later command would take a leftover reply as its own.
  for (std::size_t i = 0; i <= held_.size(); ++i) {
    void* reply = nullptr;
    // Replies still unread are dropped with the failed context, which reachable() replaces at the
    // next call.
    if (redisGetReply(context_, &reply) != REDIS_OK) return;
    freeReplyObject(reply);
  }
}

void RedisRoomDirectory::withdraw() {
  // The loop below calls releaseKey() because release() would lock mutex_ a second time.
  const std::lock_guard guard(mutex_);
  while (!held_.empty()) releaseKey(*held_.begin());
  const std::string key = "skirmish:server:" + settings_.serverAddress;
  const Reply done(command("DEL %b", key.data(), key.size()));
}

}  // namespace skirmish
