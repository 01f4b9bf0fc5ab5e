// The scene and template builder on any JSON text, as the root of a template, in a client
// world over the game's own assets and components: nested templates, references, poses and
// every component's settings. A bad file must fail with a message and leave nothing built.

#include <spdlog/spdlog.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "apps/skirmish/client_setup.h"
#include "fuzz/fuzz_input.h"
#include "platform/engine.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  spdlog::set_level(spdlog::level::off);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace skirmish;
  auto json = Json::parse(std::string_view(reinterpret_cast<const char*>(data), size), nullptr, false);
  if (json.is_discarded()) return 0;
  WorldOptions options;
  options.name = "fuzz";
  options.assets = std::make_shared<const Assets>(SKIRMISH_ASSET_DIR);
  auto world = makeOfflineWorld(std::move(options));
  world->log().set_level(spdlog::level::off);
  const std::size_t before = world->objectCount();
  GameObject* built = world->instantiate(TemplateRef("Fuzz/Input", std::make_shared<const Json>(std::move(json))),
                                         Vec3(0.0f), kIdentityRotation);
  if (built == nullptr) fuzz::require(world->objectCount() == before, "a failed build leaves nothing behind");
  return 0;
}
