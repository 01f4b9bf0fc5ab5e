// The wire codec: what it encodes comes back, and malformed bytes are refused.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/realtime/byte_io.h"
#include "platform/realtime/codec.h"

namespace skirmish {
namespace {

// Round-trips requests and events through the encode and decode pairs, then feeds the decoders
// bytes they must refuse. rpcRequest supplies the valid packet that the tests send back and forth,
// cut short or spoil one field at a time. Packets the encoder would not produce are written by
// hand with ByteWriter. Refusal shows in the bool result, so the output objects can be reused from
// case to case.
Request rpcRequest() {
  Request q;
  q.type = RequestType::Rpc;
  q.viewId = 2001;
  q.name = "RPC_SetInfor";
  q.target = MessageTarget::OthersBuffered;
  q.scene = 3;
  q.args = {std::int32_t{1}, std::string_view("Ann"), 2.5f, true};
  return q;
}

TEST(Codec, RequestsAndEventsComeBackAsSent) {
  std::vector<std::uint8_t> bytes;
  const Request q = rpcRequest();
  ASSERT_TRUE(encodeRequest(q, bytes));
  Request back;
  ASSERT_TRUE(decodeRequest(bytes, back));
  EXPECT_EQ(back.viewId, 2001);
  EXPECT_EQ(back.name, "RPC_SetInfor");
  EXPECT_EQ(back.target, MessageTarget::OthersBuffered);
  EXPECT_EQ(back.scene, 3);
  EXPECT_EQ(back.args, q.args);

  Event e;
  e.type = EventType::JoinedRoom;
  e.roomName = "room1234";
  e.actor = 3;
  e.rejoinToken = 0xfeedbeefcafe1234ull;
  e.masterActor = 1;
  e.maxPlayers = 10;
  e.playerTtlMs = 20000;
  e.scene = 1;
  e.roomProps = {{"GameMode", std::int32_t{4}}, {"Ver", std::string_view("1.2")}};
  e.players = {{1, "Ann", false, {{"PlayerTeam", std::int32_t{0}}}}, {3, "Bo", true, {}}};
  ASSERT_TRUE(encodeEvent(e, bytes));
  Event eb;
  ASSERT_TRUE(decodeEvent(bytes, eb));
  EXPECT_EQ(eb.rejoinToken, e.rejoinToken);
  EXPECT_EQ(eb.roomProps[1].value, NetArg(std::string_view("1.2")));
  ASSERT_EQ(eb.players.size(), 2u);
  EXPECT_EQ(eb.players[0].nickname, "Ann");
  EXPECT_EQ(eb.players[0].props[0].key, "PlayerTeam");
  EXPECT_TRUE(eb.players[1].inactive);

  Event s;
  s.type = EventType::Sync;
  s.actor = 2;
  // Only the first valueCount values carry meaning, here two. Both are exact in binary floating
  // point, so the comparison after decoding can be exact.
  s.sync = {SyncEntry{2001, {1, 2, 3}, {0.0f, 1.0f, 0.0f, 0.0f}, 2, {0.25f, -4.0f}}};
  ASSERT_TRUE(encodeEvent(s, bytes));
  // Decodes into the Event that still holds the joined-room data, so the checks below also cover
  // reuse of an output object.
  ASSERT_TRUE(decodeEvent(bytes, eb));
  ASSERT_EQ(eb.sync.size(), 1u);
  EXPECT_EQ(eb.sync[0].position, Vec3(1, 2, 3));
  EXPECT_EQ(eb.sync[0].valueCount, 2);
  EXPECT_EQ(eb.sync[0].values[1], -4.0f);
}

TEST(Codec, EveryTruncationOfAValidPacketIsRefused) {
  std::vector<std::uint8_t> bytes;
  ASSERT_TRUE(encodeRequest(rpcRequest(), bytes));
  Request out;
  // Runs over every proper prefix, from no bytes to one byte short. A field that could be missing
  // without an error would let one of them through.
  for (std::size_t n = 0; n < bytes.size(); ++n) {
    EXPECT_FALSE(decodeRequest(std::span(bytes.data(), n), out)) << n << " bytes";
  }
  // The decoder must also use up its input: a complete request followed by one extra byte is
  // refused.
  bytes.push_back(0);
  EXPECT_FALSE(decodeRequest(bytes, out)) << "trailing byte";
}

TEST(Codec, OversizedFieldsAreRefusedOnBothSides) {
  std::vector<std::uint8_t> bytes;
  const std::string longName(WireLimits::kMaxNameBytes + 1, 'x');
  const std::string longText(WireLimits::kMaxStringBytes + 1, 'y');
  struct Case {
    const char* what;
    Request request;
  };
  std::vector<Case> cases;
  // Each case starts again from the valid request, so the field named in its label is the only
  // thing that can cause the refusal.
  Request q = rpcRequest();
  q.name = longName;
  cases.push_back({"name", q});
  q = rpcRequest();
  q.args = {std::string_view(longText)};
  cases.push_back({"string argument", q});
  q = rpcRequest();
  q.args.assign(WireLimits::kMaxArgs + 1, NetArg(std::int32_t{1}));
  cases.push_back({"argument count", q});
  q = rpcRequest();
  q.name = "";
  cases.push_back({"empty name", q});
  q = rpcRequest();
  q.args = {std::numeric_limits<float>::quiet_NaN()};
  cases.push_back({"not a number", q});
  for (const Case& c : cases) {
    EXPECT_FALSE(encodeRequest(c.request, bytes)) << c.what;
  }
}

TEST(Codec, HostileLengthsAndTagsAreRefusedWithoutReading) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
  };
  // Writes an Rpc request up to, but not including, its argument count: type, view id, name,
  // target, scene. Each case adds its own ending.
  const auto rpcHead = [] {
    std::vector<std::uint8_t> b;
    ByteWriter w(b);
    w.u8(static_cast<std::uint8_t>(RequestType::Rpc));
    w.i32(1);
    w.str("Note");
    w.u8(0);
    w.i32(0);
    return b;
  };
  std::vector<Case> cases;
  {
    auto b = rpcHead();
    ByteWriter(b).u16(0xffff);  // claims 65535 arguments
    cases.push_back({"argument count", b});
  }
  {
    auto b = rpcHead();
    ByteWriter w(b);
    w.u16(1);
    w.u8(9);  // no such value type
    cases.push_back({"value type", b});
  }
  {
    auto b = rpcHead();
    ByteWriter w(b);
    w.u16(1);
    w.u8(static_cast<std::uint8_t>(NetType::String));
    w.u16(400);  // claims more than arrived
    w.u8('a');
    cases.push_back({"string length", b});
  }
  {
    auto b = rpcHead();
    // One type byte, four for the view id, two for the name's length and four for "Note" come to
    // 11, the index of the target byte.
    b[1 + 4 + 2 + 4] = 7;  // the target
    // A count of zero completes the packet, leaving the target as its only wrong field.
    ByteWriter(b).u16(0);
    cases.push_back({"target", b});
  }
  cases.push_back({"unknown type", {0xee, 1, 2, 3}});
  cases.push_back({"empty", {}});
  cases.push_back({"oversized", std::vector<std::uint8_t>(WireLimits::kMaxRequestBytes + 1, 16)});
  Request out;
  for (const Case& c : cases) {
    EXPECT_FALSE(decodeRequest(c.bytes, out)) << c.what;
  }
  // The same output served every case, including the claim of 65535 arguments. Its capacity shows
  // that a claimed count was not reserved before being checked.
  EXPECT_LE(out.args.capacity(), WireLimits::kMaxArgs);
}

TEST(Codec, RandomBytesNeverCrashTheDecoders) {
  // The fixed seed gives the same bytes on each run, so a failure can be repeated.
  std::uint32_t state = 12345;
  std::vector<std::uint8_t> bytes;
  Request q;
  Event e;
  for (int round = 0; round < 4000; ++round) {
    // Lengths run from 1 to 97, so the write to bytes[0] below is valid. The 97 lengths and 22
    // type bytes share no factor, so all 2134 pairs occur within the 4000 rounds.
    bytes.resize(1 + round % 97);
    for (auto& b : bytes) {
      state = state * 1664525u + 1013904223u;
      // Takes the top byte, because the low bits of a generator that wraps at a power of two
      // repeat after short periods.
      b = static_cast<std::uint8_t>(state >> 24);
    }
    bytes[0] = static_cast<std::uint8_t>(1 + round % 22);  // valid type bytes, garbage after
    (void)decodeRequest(bytes, q);
    (void)decodeEvent(bytes, e);
  }
  SUCCEED();
}

}  // namespace
}  // namespace skirmish
