/*
 * Checks a world set up for an HTTP backend from both ends: a sign-in goes through its
 * BackendClient and a probe through its WebAccess to a running server, while an address without a
 * scheme ends the run with code 2.
 */
#include "apps/skirmish/client_backend.h"

#include <gtest/gtest.h>

#include <sstream>

#include "apps/skirmish/client_setup.h"
#include "platform/web.h"
#include "tests/services/backend/server_process.h"

namespace skirmish::test {
namespace {

TEST(ClientBackendTest, WithABackendServerTheWorldCallsItAndTheProbeReachesItsHealthCheck) {
  // Declaration order matters: locals are destroyed in reverse, so the world goes before the
  // server it calls, and the folder goes last.
  TempDir dir;
  TestStore store{dir.path()};
  ServerProcess server{store};
  World world;
  ASSERT_TRUE(addHttpBackend(world, {.url = server.url()}).ok());
  auto* backend = world.system<BackendClient>();
  ASSERT_NE(backend, nullptr);
  EXPECT_TRUE(awaitCall(world, *backend, SignInWithDeviceIdRequest{kProject, "device-a", true}).ok());

  auto* web = world.system<WebAccess>();
  ASSERT_NE(web, nullptr);
  EXPECT_EQ(web->settings().probeAddress, server.url() + "/health");
  std::optional<DownloadResult> probed;
  web->probe([&](const DownloadResult& r) { probed = r; });
  // The answer arrives through the callback while the loop steps the world; the wall-clock limit
  // ends the loop if none comes, leaving probed empty.
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  while (!probed && std::chrono::steady_clock::now() < deadline) {
    world.step();
    std::this_thread::sleep_for(1ms);
  }
  ASSERT_TRUE(probed.has_value());
  EXPECT_TRUE(probed->ok()) << probed->error;
  EXPECT_FALSE(probed->body.empty());
}

TEST(ClientBackendTest, AMalformedBackendAddressStopsTheRunWithAMessage) {
  std::ostringstream out;
  std::ostringstream err;
  EXPECT_EQ(runScene({.scene = 1, .frames = 1}, {.url = "backend.example:8480"}, nullptr, out, err), 2);
  EXPECT_NE(err.str().find("--backend: the backend address must start with http:// or https://"), std::string::npos)
      << err.str();
}

}  // namespace
}  // namespace skirmish::test
