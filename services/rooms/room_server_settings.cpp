#include "services/rooms/room_server_settings.h"

#include <spdlog/spdlog.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <variant>

#include "platform/realtime/regions.h"

namespace skirmish {
namespace {

using Target = std::variant<std::string*, int*, double*, std::size_t*, std::vector<std::string>*>;
struct Field {
  std::string name;  // the long option without "--"
  std::string help;
  Target target;
};

std::vector<Field> fields(RoomServerSettings& s) {
  RoomServiceLimits& l = s.limits;
  return {
      {"bind",
       "IPv4 address or host name to listen on; ENet carries no encryption, so bind beyond loopback only on a "
       "trusted network",
       &s.bind},
      {"port", "UDP port (0: any free port, logged at start)", &s.port},
      {"regions", "region codes served, comma-separated (default: all)", &s.regions},
      {"peers", "links at once, 1..4095", &s.peers},
      {"peer-timeout-ms", "silence after which a peer counts as gone", &s.peerTimeoutMs},
      {"peers-per-address", "links from one IP address", &s.peersPerAddress},
      {"socket-buffer-bytes", "UDP receive and send buffer asked of the kernel (capped by net.core.rmem_max)",
       &s.socketBufferBytes},
      {"io-threads", "threads sending and receiving datagrams (1..16), each serving its share of the peers",
       &s.ioThreads},
      {"counters-interval", "seconds between counters lines", &s.countersIntervalSeconds},
      {"log-level", "trace, debug, info, warn or error", &s.logLevel},
      {"redis", "HOST:PORT of a Redis server holding the room directory shared with other servers", &s.redis},
      {"advertise", "HOST:PORT clients reach this server at, for the directory (default: the address bound)",
       &s.advertise},
      {"directory-ttl-ms", "time to live of this server's directory entries (renewed every fifth of it)",
       &s.directoryTtlMs},
      {"max-rooms", "rooms held per region", &l.maxRooms},
      {"max-players-per-room", "players a room holds at most", &l.maxPlayersPerRoom},
      {"max-buffered-per-room", "buffered messages a room keeps", &l.maxBufferedPerRoom},
      {"max-objects-per-room", "network objects a room holds", &l.maxObjectsPerRoom},
      {"max-player-ttl-ms", "longest time a left player's place is kept", &l.maxPlayerTtlMs},
      {"messages-per-second", "requests per second per connection", &l.messagesPerSecond},
      {"message-burst", "requests a connection may send at once above the rate", &l.messageBurst},
  };
}

std::string keyOf(std::string name) {
  std::replace(name.begin(), name.end(), '-', '_');
  return name;
}

Status assign(const nlohmann::json& value, const std::string& key, const Target& target) {
  const auto wrong = [&](std::string_view what) {
    return Status::failure("'" + key + "' must be " + std::string(what));
  };
  return std::visit(
      [&](auto* out) -> Status {
        using T = std::remove_pointer_t<decltype(out)>;
        if constexpr (std::is_same_v<T, std::string>) {
          if (!value.is_string()) return wrong("a string");
          *out = value.get<std::string>();
        } else if constexpr (std::is_same_v<T, int>) {
          if (!value.is_number_integer()) return wrong("an integer");
          const auto v = value.get<std::int64_t>();
          if (v < INT32_MIN || v > INT32_MAX) return wrong("an integer in range");
          *out = static_cast<int>(v);
        } else if constexpr (std::is_same_v<T, std::size_t>) {
          if (!value.is_number_unsigned()) return wrong("a non-negative integer");
          *out = value.get<std::size_t>();
        } else if constexpr (std::is_same_v<T, double>) {
          if (!value.is_number()) return wrong("a number");
          *out = value.get<double>();
        } else {
          if (!value.is_array()) return wrong("a list of strings");
          out->clear();
          for (const auto& item : value) {
            if (!item.is_string()) return wrong("a list of strings");
            out->push_back(item.get<std::string>());
          }
        }
        return Status::success();
      },
      target);
}

}  // namespace

Status applySettingsJson(const std::string& text, RoomServerSettings& settings) {
  const nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
  if (doc.is_discarded()) return Status::failure("the settings file is not valid JSON");
  if (!doc.is_object()) return Status::failure("the settings file must hold one JSON object");
  const std::vector<Field> table = fields(settings);
  for (const auto& [key, value] : doc.items()) {
    const auto field = std::find_if(table.begin(), table.end(), [&](const Field& f) { return keyOf(f.name) == key; });
    if (field == table.end()) return Status::failure("unknown setting '" + key + "'");
    if (Status s = assign(value, key, field->target); !s) return s;
  }
  return Status::success();
}

void addRoomServerOptions(CLI::App& app, RoomServerSettings& settings) {
  // Defined first: its callback runs before the others', so the command line wins.
  app.add_option_function<std::string>(
      "--config",
      [&settings](const std::string& path) {
        std::ifstream in(path);
        if (!in) throw CLI::ValidationError("--config", "cannot read '" + path + "'");
        std::stringstream text;
        text << in.rdbuf();
        if (Status s = applySettingsJson(text.str(), settings); !s) {
          throw CLI::ValidationError("--config", path + ": " + s.error());
        }
      },
      "JSON file of settings (keys as the options, '_' for '-'); the command line overrides it");
  for (const Field& f : fields(settings)) {
    std::visit(
        [&](auto* out) {
          CLI::Option* o = app.add_option("--" + f.name, *out, f.help)->capture_default_str();
          if constexpr (std::is_same_v<std::remove_pointer_t<decltype(out)>, std::vector<std::string>>) {
            o->delimiter(',');
          }
        },
        f.target);
  }
}

Status checkSettings(const RoomServerSettings& s) {
  const RoomServiceLimits& l = s.limits;
  if (spdlog::level::from_str(s.logLevel) == spdlog::level::off && s.logLevel != "off") {
    return Status::failure("--log-level must be trace, debug, info, warn, error or off");
  }
  if (s.port < 0 || s.port > 65535) return Status::failure("--port must be 0..65535");
  if (s.peers < 1 || s.peers > 4095) return Status::failure("--peers must be 1..4095");
  if (s.peerTimeoutMs < 100) return Status::failure("--peer-timeout-ms must be at least 100");
  if (s.peersPerAddress < 1) return Status::failure("--peers-per-address must be at least 1");
  if (s.ioThreads < 1 || s.ioThreads > 16) return Status::failure("--io-threads must be 1..16");
  if (s.socketBufferBytes < 65536 || s.socketBufferBytes > (256 << 20)) {
    return Status::failure("--socket-buffer-bytes must be 65536..268435456");
  }
  if (!(s.countersIntervalSeconds > 0.0)) return Status::failure("--counters-interval must be positive");
  if (s.directoryTtlMs < 500) return Status::failure("--directory-ttl-ms must be at least 500");
  for (const std::string& r : s.regions) {
    if (!isRegionCode(r)) return Status::failure("--regions: '" + r + "' is not a region code");
  }
  if (l.maxRooms < 1 || l.maxPlayersPerRoom < 1 || l.maxPlayersPerRoom > 255) {
    return Status::failure("--max-rooms must be positive and --max-players-per-room 1..255");
  }
  if (l.maxPlayerTtlMs < 0) return Status::failure("--max-player-ttl-ms must not be negative");
  if (!(l.messagesPerSecond > 0.0) || !(l.messageBurst >= 1.0)) {
    return Status::failure("--messages-per-second must be positive and --message-burst at least 1");
  }
  return Status::success();
}

}  // namespace skirmish
