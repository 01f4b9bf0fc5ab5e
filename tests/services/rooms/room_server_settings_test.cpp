/*
 * Feeds room server settings in through their two inputs, JSON text and command-line arguments,
 * and checks either the merged values or the text of the refusal. The helper parse registers the
 * options on a fresh CLI11 app bound to the caller's settings, parses, then runs checkSettings, so
 * a parse error and a failed check both come back as a Status. One test reads a real file through
 * --config; the other hands JSON straight to applySettingsJson and continues with parse on the
 * same object.
 */
#include <gtest/gtest.h>

#include <CLI/CLI.hpp>
#include <fstream>

#include "child_process.h"
#include "services/rooms/room_server_settings.h"

namespace skirmish {
namespace {

Status parse(std::vector<std::string> args, RoomServerSettings& settings) {
  CLI::App app;
  addRoomServerOptions(app, settings);
  // CLI11 takes the first argv entry as the program name. It goes in before the pointers are
  // collected, since a later insert could move the strings and leave argv dangling.
  args.insert(args.begin(), "skirmish-rooms");
  std::vector<const char*> argv;
  for (const auto& a : args) argv.push_back(a.c_str());
  try {
    app.parse(static_cast<int>(argv.size()), argv.data());
  } catch (const CLI::ParseError& e) {
    return Status::failure(e.what());
  }
  return checkSettings(settings);
}

TEST(RoomServerSettingsTest, TheFileSetsWhatTheCommandLineDoesNotOverride) {
  const auto folder = test::makeLogFolder("settings");
  const auto file = folder / "rooms.json";
  std::ofstream(file) << R"({"port": 6000, "regions": ["eu", "us"], "max_rooms": 7, "messages_per_second": 50.5,
                             "peer_timeout_ms": 3000, "bind": "0.0.0.0"})";
  RoomServerSettings s;
  ASSERT_TRUE(parse({"--config", file.string(), "--port", "6001", "--peers-per-address", "500"}, s));
  EXPECT_EQ(s.port, 6001);
  EXPECT_EQ(s.regions, (std::vector<std::string>{"eu", "us"}));
  EXPECT_EQ(s.limits.maxRooms, 7u);
  EXPECT_DOUBLE_EQ(s.limits.messagesPerSecond, 50.5);
  EXPECT_EQ(s.peerTimeoutMs, 3000);
  EXPECT_EQ(s.peersPerAddress, 500);
  EXPECT_EQ(s.bind, "0.0.0.0");
  // What neither sets keeps its default.
  EXPECT_EQ(s.limits.maxPlayersPerRoom, RoomServiceLimits{}.maxPlayersPerRoom);
  std::filesystem::remove_all(folder);
}

TEST(RoomServerSettingsTest, BadSettingsAreRefusedByName) {
  struct Case {
    std::string json;
    std::vector<std::string> args;
    std::string named;
  };
  const std::vector<Case> cases = {
      {R"({"prot": 1})", {}, "prot"},
      {R"({"port": "6000"})", {}, "port"},
      {R"({"max_rooms": -1})", {}, "max_rooms"},
      {R"({"peers": 1.5})", {}, "peers"},
      {R"([1])", {}, "one JSON object"},
      {R"({"port": 6000)", {}, "not valid JSON"},
      {"{}", {"--port", "70000"}, "--port"},
      {"{}", {"--regions", "eu,mars"}, "mars"},
      {"{}", {"--log-level", "loud"}, "--log-level"},
      {"{}", {"--peers", "5000"}, "--peers"},
      {"{}", {"--socket-buffer-bytes", "1000"}, "--socket-buffer-bytes"},
      {"{}", {"--io-threads", "0"}, "--io-threads"},
      {"{}", {"--messages-per-second", "0"}, "--messages-per-second"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json + " " + (c.args.empty() ? "" : c.args[0]));
    RoomServerSettings s;
    Status applied = applySettingsJson(c.json, s);
    // Arguments are parsed only when the JSON was accepted, so applied keeps the first failure;
    // the rows with "{}" have to get past the JSON step and be refused here.
    if (applied) applied = parse(c.args, s);
    ASSERT_FALSE(applied);
    EXPECT_NE(applied.error().find(c.named), std::string::npos) << applied.error();
  }
}

}  // namespace
}  // namespace skirmish
