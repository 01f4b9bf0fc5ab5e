/*
 * Turns requests and events into byte packets and back. The first byte is the type, and a switch
 * on it picks the fields that follow; they carry no tags, so an encode case and its decode case
 * must list the same fields in the same order. Both directions keep the first problem and run on,
 * and the Status at the end tells whether the result may be used. Decoding fills the caller's
 * struct and touches only the fields of the type at hand, so a reused struct keeps old values in
 * the others.
 */
#include "platform/realtime/codec.h"

#include <cmath>

#include "platform/realtime/byte_io.h"

namespace skirmish {
namespace {

using L = WireLimits;

// Writes with the same bounds the reader enforces, so a sender learns of an oversized
// field before anything leaves.
class Encoder {
 public:
  // Empties the caller's vector but keeps its capacity, so one buffer can serve packet after
  // packet.
  explicit Encoder(std::vector<std::uint8_t>& out) : out_(out), w_(out) { out.clear(); }
  ByteWriter& w() { return w_; }

  void text(std::string_view s, std::size_t maxBytes, std::string_view field) {
    if (s.size() > maxBytes) {
      fail(std::string(field) + " is longer than " + std::to_string(maxBytes) + " bytes");
    }
    // Text that is too long is cut and still written, which spares callers a branch; the recorded
    // error makes finish() refuse the packet.
    w_.str(s.substr(0, maxBytes));
  }
  void count(std::size_t n, std::size_t maxCount, std::string_view field) {
    if (n > maxCount) {
      fail(std::string(field) + " has more than " + std::to_string(maxCount) + " entries");
    }
    // A count that the cast would change is harmless once it has gone over the limit, since the
    // packet has already failed.
    w_.u16(static_cast<std::uint16_t>(n));
  }
  void number(float v) {
    // The reader rejects a whole packet for one NaN or infinity, so the sender is told here
    // instead.
    if (!std::isfinite(v)) fail("a number is not finite");
    w_.f32(v);
  }
  void fail(std::string problem) {
    // Later problems are dropped: the first one names the field where things went wrong.
    if (error_.empty()) error_ = std::move(problem);
  }
  // Checks the total size last, because fields that each keep their own limit can still add up to
  // too much. On failure the bytes stay in the vector, so the caller must go by the Status and not
  // by whether there is output.
  Status finish(std::size_t maxBytes) {
    if (error_.empty() && out_.size() > maxBytes) {
      error_ = "packet of " + std::to_string(out_.size()) + " bytes exceeds " + std::to_string(maxBytes);
    }
    return error_.empty() ? Status::success() : Status::failure(error_);
  }

 private:
  // The same vector that w_ appends to; held here as well so that finish() can measure it.
  std::vector<std::uint8_t>& out_;
  ByteWriter w_;
  std::string error_;
};

// A value is a type byte followed by its payload: an int takes 1 + 4 bytes, a bool 1 + 1, and a
// string 1 + 2 plus its text.
void writeArg(Encoder& e, const NetArg& arg) {
  e.w().u8(static_cast<std::uint8_t>(netTypeOf(arg)));
  std::visit(
      [&](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        // The last branch takes whatever is not an int, float or bool, so a further kind of value
        // needs its own branch here, a case in readArg and a type byte.
        if constexpr (std::is_same_v<T, std::int32_t>)
          e.w().i32(v);
        else if constexpr (std::is_same_v<T, float>)
          e.number(v);
        else if constexpr (std::is_same_v<T, bool>)
          e.w().boolean(v);
        else
          e.text(v, L::kMaxStringBytes, "a string value");
      },
      arg);
}

// Fills `into` in place: a variant built aside and copied in stalls on its own stores.
void readArg(ByteReader& r, NetArg& into) {
  // The cast accepts any byte. One that matches no case drops out of the switch to the failure
  // below.
  switch (static_cast<NetType>(r.u8())) {
    case NetType::Int:
      into.emplace<std::int32_t>(r.i32());
      return;
    case NetType::Float:
      into.emplace<float>(r.f32());
      return;
    case NetType::Bool:
      into.emplace<bool>(r.boolean());
      return;
    case NetType::String:
      // The stored view points into the packet, so a decoded string argument must not outlive the
      // bytes it was read from.
      into.emplace<std::string_view>(r.str(L::kMaxStringBytes, "a string value"));
      return;
  }
  // An unknown type gives no payload length, so the reader cannot skip to the next value and the
  // packet ends here. The slot is set to 0 so that a reused one does not keep a view into an older
  // packet.
  r.fail("unknown value type");
  into.emplace<std::int32_t>(0);
}

void writeArgs(Encoder& e, const std::vector<NetArg>& args) {
  e.count(args.size(), L::kMaxArgs, "the argument list");
  for (const auto& a : args) writeArg(e, a);
}

void readArgs(ByteReader& r, std::vector<NetArg>& out) {
  // The smallest argument is 2 bytes, a type byte and a bool. A claimed 10 arguments with 15 bytes
  // left therefore fails before the resize, as 20 is more than 15, and the list becomes empty.
  out.resize(r.count(L::kMaxArgs, 2, "the argument list"));
  // Runs through the whole list even after a failure, so no reused slot keeps its old value.
  for (NetArg& arg : out) readArg(r, arg);
}

void writeProps(Encoder& e, const std::vector<PropertyEntry>& props) {
  e.count(props.size(), L::kMaxProperties, "the property list");
  for (const auto& p : props) {
    // text() accepts an empty string, so the rule that a key has at least one byte needs its own
    // check.
    if (p.key.empty()) e.fail("a property key is empty");
    e.text(p.key, L::kMaxNameBytes, "a property key");
    writeArg(e, p.value);
  }
}

void readProps(ByteReader& r, std::vector<PropertyEntry>& out) {
  out.clear();
  // The 4 is a lower bound for one entry: 2 bytes of key length, a type byte and a 1-byte value.
  const std::size_t n = r.count(L::kMaxProperties, 4, "the property list");
  for (std::size_t i = 0; i < n && r.ok(); ++i) {
    PropertyEntry& p = out.emplace_back();
    p.key = r.str(L::kMaxNameBytes, "a property key");
    // A failed str() also returns an empty view; the ok() test keeps that case apart from a key
    // that really arrived empty.
    if (r.ok() && p.key.empty()) r.fail("a property key is empty");
    readArg(r, p.value);
  }
}

void writeTarget(Encoder& e, MessageTarget t) { e.w().u8(static_cast<std::uint8_t>(t)); }

MessageTarget readTarget(ByteReader& r) {
  const std::uint8_t t = r.u8();
  // Takes OthersBuffered as the highest target. One added after it is refused until this bound
  // moves, while the writer would send it unchecked.
  if (t > static_cast<std::uint8_t>(MessageTarget::OthersBuffered)) r.fail("unknown target");
  return static_cast<MessageTarget>(t);
}

// Three floats, 12 bytes, with no count in front.
void writeVec(Encoder& e, const Vec3& v) {
  for (int i = 0; i < 3; ++i) e.number(v[i]);
}
Vec3 readVec(ByteReader& r) {
  Vec3 v;
  for (int i = 0; i < 3; ++i) v[i] = r.f32();
  return v;
}
// Four floats, 16 bytes, w first. The reader must keep this order: any four finite floats decode
// without an error, so a swap would only show as a wrong rotation.
void writeQuat(Encoder& e, const Quat& q) {
  e.number(q.w);
  e.number(q.x);
  e.number(q.y);
  e.number(q.z);
}
Quat readQuat(ByteReader& r) {
  Quat q;
  q.w = r.f32();
  q.x = r.f32();
  q.y = r.f32();
  q.z = r.f32();
  return q;
}

// The view id, three position floats, four rotation floats and the value count: 33 bytes. With 65
// bytes left, a list claiming 2 entries is refused because it needs at least 66.
constexpr std::size_t kSyncEntryMinBytes = 4 + 12 + 16 + 1;

void writeSync(Encoder& e, const std::vector<SyncEntry>& entries) {
  e.count(entries.size(), L::kMaxSyncEntries, "the sync list");
  for (const auto& s : entries) {
    e.w().i32(s.viewId);
    writeVec(e, s.position);
    writeQuat(e, s.rotation);
    if (s.valueCount > L::kMaxObservedValues) e.fail("too many observed values");
    // Noting the problem does not stop the loop below, so the count is clamped to keep the index
    // within the limit.
    const std::uint8_t n = std::min<std::uint8_t>(s.valueCount, L::kMaxObservedValues);
    e.w().u8(n);
    for (std::uint8_t i = 0; i < n; ++i) e.number(s.values[i]);
  }
}

void readSync(ByteReader& r, std::vector<SyncEntry>& out) {
  out.clear();
  const std::size_t n = r.count(L::kMaxSyncEntries, kSyncEntryMinBytes, "the sync list");
  for (std::size_t i = 0; i < n && r.ok(); ++i) {
    SyncEntry s;
    s.viewId = r.i32();
    s.position = readVec(r);
    s.rotation = readQuat(r);
    s.valueCount = r.u8();
    // Must come before the loop, which uses this count as an index; a byte can claim up to 255
    // values.
    if (s.valueCount > L::kMaxObservedValues) {
      r.fail("too many observed values");
      break;
    }
    // If the packet ends within the values, the rest read as 0 and the entry is still added;
    // finishDecode then reports the failure.
    for (std::uint8_t k = 0; k < s.valueCount; ++k) s.values[k] = r.f32();
    out.push_back(s);
  }
}

// The smallest player is 9 bytes: actor 4, nickname length 2, inactive flag 1 and property count
// 2. readPlayers passes that number to count(), so a field added here changes it too.
void writePlayer(Encoder& e, const PlayerEntry& p) {
  e.w().i32(p.actor);
  e.text(p.nickname, L::kMaxNameBytes, "a nickname");
  e.w().boolean(p.inactive);
  writeProps(e, p.props);
}

void readPlayer(ByteReader& r, PlayerEntry& p) {
  p.actor = r.i32();
  p.nickname = r.str(L::kMaxNameBytes, "a nickname");
  p.inactive = r.boolean();
  readProps(r, p.props);
}

void readPlayers(ByteReader& r, std::vector<PlayerEntry>& out) {
  const std::size_t n = r.count(L::kMaxPlayersPerEvent, 9, "the player list");
  // Entries left from an earlier decode are overwritten in place, and readProps empties their
  // property lists first. After a failure the loop stops early, so later entries may still hold
  // old players.
  out.resize(n);
  for (std::size_t i = 0; i < n && r.ok(); ++i) readPlayer(r, out[i]);
}

// Ends a decode. Bytes left over mean that the two sides disagree on the layout, so they fail the
// packet even though the fields read well. The message gets a prefix, as in "request: truncated
// packet".
Status finishDecode(ByteReader& r, std::string_view what) {
  if (r.ok() && r.remaining() != 0) r.fail("trailing bytes");
  if (r.ok()) return Status::success();
  return Status::failure(std::string(what) + ": " + r.error());
}

}  // namespace

// The switch has no default, so a compiler that checks enum switches can point out a request type
// without a name.
std::string_view requestTypeName(RequestType type) {
  switch (type) {
    case RequestType::Connect:
      return "Connect";
    case RequestType::JoinLobby:
      return "JoinLobby";
    case RequestType::LeaveLobby:
      return "LeaveLobby";
    case RequestType::CreateRoom:
      return "CreateRoom";
    case RequestType::JoinRoom:
      return "JoinRoom";
    case RequestType::LeaveRoom:
      return "LeaveRoom";
    case RequestType::SetNickname:
      return "SetNickname";
    case RequestType::SetRoomProperties:
      return "SetRoomProperties";
    case RequestType::SetRoomFlags:
      return "SetRoomFlags";
    case RequestType::SetPlayerProperties:
      return "SetPlayerProperties";
    case RequestType::Rpc:
      return "Rpc";
    case RequestType::Instantiate:
      return "Instantiate";
    case RequestType::Destroy:
      return "Destroy";
    case RequestType::Sync:
      return "Sync";
    case RequestType::LoadScene:
      return "LoadScene";
    case RequestType::Ping:
      return "Ping";
  }
  return "unknown";
}

std::string_view eventTypeName(EventType type) {
  switch (type) {
    case EventType::Connected:
      return "Connected";
    case EventType::Error:
      return "Error";
    case EventType::JoinedLobby:
      return "JoinedLobby";
    case EventType::LeftLobby:
      return "LeftLobby";
    case EventType::RoomList:
      return "RoomList";
    case EventType::CreateRoomFailed:
      return "CreateRoomFailed";
    case EventType::JoinRoomFailed:
      return "JoinRoomFailed";
    case EventType::JoinedRoom:
      return "JoinedRoom";
    case EventType::LeftRoom:
      return "LeftRoom";
    case EventType::PlayerEntered:
      return "PlayerEntered";
    case EventType::PlayerLeft:
      return "PlayerLeft";
    case EventType::MasterSwitched:
      return "MasterSwitched";
    case EventType::RoomPropertiesChanged:
      return "RoomPropertiesChanged";
    case EventType::RoomFlagsChanged:
      return "RoomFlagsChanged";
    case EventType::PlayerPropertiesChanged:
      return "PlayerPropertiesChanged";
    case EventType::NicknameChanged:
      return "NicknameChanged";
    case EventType::Rpc:
      return "Rpc";
    case EventType::Instantiate:
      return "Instantiate";
    case EventType::Destroy:
      return "Destroy";
    case EventType::Sync:
      return "Sync";
    case EventType::SceneChanged:
      return "SceneChanged";
    case EventType::Pong:
      return "Pong";
    case EventType::RoomElsewhere:
      return "RoomElsewhere";
  }
  // Reached for a byte that is no event type, which peekEventType passes on unchecked.
  return "unknown";
}

Status encodeRequest(const Request& q, std::vector<std::uint8_t>& out) {
  Encoder e(out);
  auto& w = e.w();
  // The type comes first so that decoding can pick a layout, and peekEventType relies on the same
  // place in events.
  w.u8(static_cast<std::uint8_t>(q.type));
  switch (q.type) {
    case RequestType::Connect:
      // Sits in bytes 1 and 2, ahead of the variable-length texts, so its place does not depend on
      // them.
      w.u16(q.protocol);
      e.text(q.appVersion, L::kMaxNameBytes, "the app version");
      e.text(q.userId, L::kMaxNameBytes, "the user id");
      e.text(q.nickname, L::kMaxNameBytes, "the nickname");
      break;
    case RequestType::JoinLobby:
    // The type byte is the whole packet; decoding refuses anything after it.
    case RequestType::LeaveLobby:
      break;
    case RequestType::CreateRoom:
      e.text(q.roomName, L::kMaxNameBytes, "the room name");
      w.i32(q.maxPlayers);
      // Visible goes before open here, but SetRoomFlags and the room events send open first. Both
      // are single flag bytes, so a mix-up decodes without an error and exchanges their meaning.
      w.boolean(q.visible);
      w.boolean(q.open);
      w.i32(q.playerTtlMs);
      // Each property list starts with its own count, so the nickname can follow it and a second
      // list can come after that.
      writeProps(e, q.roomProps);
      e.text(q.nickname, L::kMaxNameBytes, "the nickname");
      writeProps(e, q.playerProps);
      break;
    case RequestType::JoinRoom:
      e.text(q.roomName, L::kMaxNameBytes, "the room name");
      // Takes its 8 bytes in every JoinRoom request, whatever its value, because the layout has no
      // optional fields.
      w.u64(q.rejoinToken);
      e.text(q.nickname, L::kMaxNameBytes, "the nickname");
      writeProps(e, q.playerProps);
      break;
    case RequestType::LeaveRoom:
      w.boolean(q.becomeInactive);
      break;
    case RequestType::SetNickname:
      e.text(q.nickname, L::kMaxNameBytes, "the nickname");
      break;
    case RequestType::SetRoomProperties:
      writeProps(e, q.roomProps);
      break;
    case RequestType::SetRoomFlags:
      w.boolean(q.open);
      w.boolean(q.visible);
      break;
    case RequestType::SetPlayerProperties:
      w.i32(q.actor);
      writeProps(e, q.playerProps);
      break;
    case RequestType::Rpc:
      w.i32(q.viewId);
      // Checked in decodeRequest too, so an empty name is refused on either side.
      if (q.name.empty()) e.fail("the message name is empty");
      e.text(q.name, L::kMaxNameBytes, "the message name");
      writeTarget(e, q.target);
      w.i32(q.scene);
      writeArgs(e, q.args);
      break;
    case RequestType::Instantiate:
      e.text(q.path, L::kMaxPathBytes, "the resource path");
      w.i32(q.firstViewId);
      w.i32(q.viewCount);
      writeVec(e, q.position);
      writeQuat(e, q.rotation);
      w.i32(q.scene);
      break;
    case RequestType::Destroy:
      w.i32(q.firstViewId);
      break;
    case RequestType::Sync:
      // The scene is sent once for the whole list. Three entries with 2 values each make 1 + 4 + 2
      // + 3 * (33 + 8) = 130 bytes.
      w.i32(q.scene);
      writeSync(e, q.sync);
      break;
    case RequestType::LoadScene:
      w.i32(q.scene);
      break;
    case RequestType::Ping:
      w.f64(q.clientTime);
      break;
    default:
      // Reached when the type holds a number outside the enum; the type byte is already written,
      // but finish() refuses the packet.
      e.fail("unknown request type");
  }
  return e.finish(L::kMaxRequestBytes);
}

Status decodeRequest(std::span<const std::uint8_t> bytes, Request& q) {
  ByteReader r(bytes);
  // Failing before the first read leaves the reader empty, so the switch below runs on zeros and
  // this message stays the one reported.
  if (bytes.size() > L::kMaxRequestBytes) r.fail("request larger than the limit");
  q.type = static_cast<RequestType>(r.u8());
  switch (q.type) {
    case RequestType::Connect:
      q.protocol = r.u16();
      q.appVersion = r.str(L::kMaxNameBytes, "the app version");
      q.userId = r.str(L::kMaxNameBytes, "the user id");
      q.nickname = r.str(L::kMaxNameBytes, "the nickname");
      break;
    case RequestType::JoinLobby:
    case RequestType::LeaveLobby:
      break;
    case RequestType::CreateRoom:
      q.roomName = r.str(L::kMaxNameBytes, "the room name");
      // Any 32-bit value passes, negative ones included: the codec checks the form of a packet and
      // leaves the range of such numbers to its caller.
      q.maxPlayers = r.i32();
      q.visible = r.boolean();
      q.open = r.boolean();
      q.playerTtlMs = r.i32();
      readProps(r, q.roomProps);
      q.nickname = r.str(L::kMaxNameBytes, "the nickname");
      readProps(r, q.playerProps);
      break;
    case RequestType::JoinRoom:
      q.roomName = r.str(L::kMaxNameBytes, "the room name");
      q.rejoinToken = r.u64();
      q.nickname = r.str(L::kMaxNameBytes, "the nickname");
      readProps(r, q.playerProps);
      break;
    case RequestType::LeaveRoom:
      q.becomeInactive = r.boolean();
      break;
    case RequestType::SetNickname:
      q.nickname = r.str(L::kMaxNameBytes, "the nickname");
      break;
    case RequestType::SetRoomProperties:
      readProps(r, q.roomProps);
      break;
    case RequestType::SetRoomFlags:
      q.open = r.boolean();
      q.visible = r.boolean();
      break;
    case RequestType::SetPlayerProperties:
      q.actor = r.i32();
      readProps(r, q.playerProps);
      break;
    case RequestType::Rpc:
      q.viewId = r.i32();
      q.name = r.str(L::kMaxNameBytes, "the message name");
      if (r.ok() && q.name.empty()) r.fail("the message name is empty");
      // An unknown target fails the reader, so the scene and arguments after it read as zero and
      // an empty list.
      q.target = readTarget(r);
      q.scene = r.i32();
      readArgs(r, q.args);
      break;
    case RequestType::Instantiate:
      q.path = r.str(L::kMaxPathBytes, "the resource path");
      q.firstViewId = r.i32();
      q.viewCount = r.i32();
      q.position = readVec(r);
      q.rotation = readQuat(r);
      q.scene = r.i32();
      break;
    case RequestType::Destroy:
      q.firstViewId = r.i32();
      break;
    case RequestType::Sync:
      q.scene = r.i32();
      readSync(r, q.sync);
      break;
    case RequestType::LoadScene:
      q.scene = r.i32();
      break;
    case RequestType::Ping:
      q.clientTime = r.f64();
      break;
    default:
      // The payload of an unknown type cannot be read. fail() also moves to the end, so the report
      // names the type and not trailing bytes.
      r.fail("unknown request type");
  }
  return finishDecode(r, "request");
}

Status encodeEvent(const Event& v, std::vector<std::uint8_t>& out) {
  Encoder e(out);
  auto& w = e.w();
  w.u8(static_cast<std::uint8_t>(v.type));
  switch (v.type) {
    case EventType::Connected:
      w.f64(v.serverTime);
      break;
    case EventType::Error:
    case EventType::CreateRoomFailed:
    case EventType::JoinRoomFailed:
      // The three failures share one layout, so the view id is sent for the two room failures as
      // well.
      w.u16(static_cast<std::uint16_t>(v.code));
      e.text(v.text, L::kMaxStringBytes, "the error text");
      w.i32(v.viewId);
      break;
    case EventType::JoinedLobby:
    case EventType::LeftLobby:
    case EventType::LeftRoom:
      break;
    case EventType::RoomList:
      e.count(v.rooms.size(), L::kMaxRoomsPerEvent, "the room list");
      for (const auto& room : v.rooms) {
        e.text(room.name, L::kMaxNameBytes, "a room name");
        // Both player numbers are single bytes here, so a list entry can tell up to 255, while
        // JoinedRoom sends its maximum as 32 bits.
        w.u8(room.playerCount);
        w.u8(room.maxPlayers);
        w.boolean(room.open);
        w.boolean(room.visible);
        w.boolean(room.removed);
      }
      break;
    case EventType::JoinedRoom:
      // With an empty name and empty lists this event is 37 bytes: 33 for the type and the fields
      // up to the scene, and 2 for each list count.
      e.text(v.roomName, L::kMaxNameBytes, "the room name");
      w.i32(v.actor);
      w.u64(v.rejoinToken);
      w.i32(v.masterActor);
      w.i32(v.maxPlayers);
      w.boolean(v.open);
      w.boolean(v.visible);
      w.i32(v.playerTtlMs);
      w.i32(v.scene);
      writeProps(e, v.roomProps);
      e.count(v.players.size(), L::kMaxPlayersPerEvent, "the player list");
      for (const auto& p : v.players) writePlayer(e, p);
      break;
    case EventType::PlayerEntered:
      // The event carries one player with no count in front. An empty list fails here and skips
      // front(), which needs an element; with two, the first is written but the packet is refused.
      if (v.players.size() != 1) e.fail("a player entry is required");
      if (!v.players.empty()) writePlayer(e, v.players.front());
      break;
    case EventType::PlayerLeft:
      w.i32(v.actor);
      w.boolean(v.becomeInactive);
      break;
    case EventType::MasterSwitched:
      w.i32(v.masterActor);
      break;
    case EventType::RoomPropertiesChanged:
      writeProps(e, v.roomProps);
      break;
    case EventType::RoomFlagsChanged:
      w.boolean(v.open);
      w.boolean(v.visible);
      break;
    case EventType::PlayerPropertiesChanged:
      w.i32(v.actor);
      writeProps(e, v.playerProps);
      break;
    case EventType::NicknameChanged:
      w.i32(v.actor);
      e.text(v.nickname, L::kMaxNameBytes, "the nickname");
      break;
    case EventType::Rpc:
      // The actor and server time come before the same fields as in the request, so the event form
      // is 12 bytes longer. Instantiate adds the same two.
      w.i32(v.actor);
      w.f64(v.serverTime);
      w.i32(v.viewId);
      e.text(v.name, L::kMaxNameBytes, "the message name");
      writeTarget(e, v.target);
      w.i32(v.scene);
      writeArgs(e, v.args);
      break;
    case EventType::Instantiate:
      w.i32(v.actor);
      w.f64(v.serverTime);
      e.text(v.path, L::kMaxPathBytes, "the resource path");
      w.i32(v.firstViewId);
      w.i32(v.viewCount);
      writeVec(e, v.position);
      writeQuat(e, v.rotation);
      w.i32(v.scene);
      break;
    case EventType::Destroy:
      w.i32(v.firstViewId);
      break;
    case EventType::Sync:
      // Adds the actor, 4 bytes, ahead of the scene and list that a Sync request holds.
      w.i32(v.actor);
      w.i32(v.scene);
      writeSync(e, v.sync);
      break;
    case EventType::SceneChanged:
      w.i32(v.scene);
      break;
    case EventType::Pong:
      // Client time first, then server time. Both are 8-byte doubles, so the decoder could not
      // notice a swap.
      w.f64(v.clientTime);
      w.f64(v.serverTime);
      break;
    case EventType::RoomElsewhere:
      e.text(v.roomName, L::kMaxNameBytes, "the room name");
      // Uses the field that holds the message in error events, so a reader of text must look at
      // the type first.
      e.text(v.text, L::kMaxStringBytes, "the server's address");
      break;
    default:
      e.fail("unknown event type");
  }
  return e.finish(L::kMaxEventBytes);
}

Status decodeEvent(std::span<const std::uint8_t> bytes, Event& v) {
  ByteReader r(bytes);
  if (bytes.size() > L::kMaxEventBytes) r.fail("event larger than the limit");
  v.type = static_cast<EventType>(r.u8());
  switch (v.type) {
    case EventType::Connected:
      v.serverTime = r.f64();
      break;
    case EventType::Error:
    case EventType::CreateRoomFailed:
    case EventType::JoinRoomFailed:
      // A number outside the enum passes through as it is, unlike a target, which is checked.
      v.code = static_cast<ErrorCode>(r.u16());
      v.text = r.str(L::kMaxStringBytes, "the error text");
      v.viewId = r.i32();
      break;
    case EventType::JoinedLobby:
    case EventType::LeftLobby:
    case EventType::LeftRoom:
      break;
    case EventType::RoomList: {
      v.rooms.clear();
      // A room takes at least 7 bytes: name length 2, two player numbers and three flags.
      const std::size_t n = r.count(L::kMaxRoomsPerEvent, 7, "the room list");
      for (std::size_t i = 0; i < n && r.ok(); ++i) {
        RoomListEntry room;
        room.name = r.str(L::kMaxNameBytes, "a room name");
        room.playerCount = r.u8();
        room.maxPlayers = r.u8();
        room.open = r.boolean();
        room.visible = r.boolean();
        room.removed = r.boolean();
        v.rooms.push_back(room);
      }
      break;
    }
    case EventType::JoinedRoom:
      v.roomName = r.str(L::kMaxNameBytes, "the room name");
      v.actor = r.i32();
      v.rejoinToken = r.u64();
      v.masterActor = r.i32();
      v.maxPlayers = r.i32();
      v.open = r.boolean();
      v.visible = r.boolean();
      v.playerTtlMs = r.i32();
      v.scene = r.i32();
      readProps(r, v.roomProps);
      readPlayers(r, v.players);
      break;
    case EventType::PlayerEntered:
      // Drops further players a reused event may hold, and gives readPlayer an element to fill
      // when there was none.
      v.players.resize(1);
      readPlayer(r, v.players.front());
      break;
    case EventType::PlayerLeft:
      v.actor = r.i32();
      v.becomeInactive = r.boolean();
      break;
    case EventType::MasterSwitched:
      v.masterActor = r.i32();
      break;
    case EventType::RoomPropertiesChanged:
      readProps(r, v.roomProps);
      break;
    case EventType::RoomFlagsChanged:
      v.open = r.boolean();
      v.visible = r.boolean();
      break;
    case EventType::PlayerPropertiesChanged:
      v.actor = r.i32();
      readProps(r, v.playerProps);
      break;
    case EventType::NicknameChanged:
      v.actor = r.i32();
      v.nickname = r.str(L::kMaxNameBytes, "the nickname");
      break;
    case EventType::Rpc:
      v.actor = r.i32();
      // A time that is NaN or infinite fails the whole event, as f64() accepts finite values only.
      v.serverTime = r.f64();
      v.viewId = r.i32();
      v.name = r.str(L::kMaxNameBytes, "the message name");
      v.target = readTarget(r);
      v.scene = r.i32();
      readArgs(r, v.args);
      break;
    case EventType::Instantiate:
      v.actor = r.i32();
      v.serverTime = r.f64();
      v.path = r.str(L::kMaxPathBytes, "the resource path");
      v.firstViewId = r.i32();
      v.viewCount = r.i32();
      v.position = readVec(r);
      v.rotation = readQuat(r);
      v.scene = r.i32();
      break;
    case EventType::Destroy:
      v.firstViewId = r.i32();
      break;
    case EventType::Sync:
      v.actor = r.i32();
      v.scene = r.i32();
      readSync(r, v.sync);
      break;
    case EventType::SceneChanged:
      v.scene = r.i32();
      break;
    case EventType::Pong:
      v.clientTime = r.f64();
      v.serverTime = r.f64();
      break;
    case EventType::RoomElsewhere:
      v.roomName = r.str(L::kMaxNameBytes, "the room name");
      v.text = r.str(L::kMaxStringBytes, "the server's address");
      break;
    default:
      r.fail("unknown event type");
  }
  return finishDecode(r, "event");
}

// Looks at the type without decoding the rest. True means only that there was a byte: it may be no
// known type, and the packet may still fail decodeEvent. On empty input the output is left
// untouched.
bool peekEventType(std::span<const std::uint8_t> bytes, EventType& out) {
  if (bytes.empty()) return false;
  out = static_cast<EventType>(bytes[0]);
  return true;
}

}  // namespace skirmish
