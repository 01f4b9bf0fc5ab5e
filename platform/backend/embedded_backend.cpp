#include "platform/backend.h"
#include "platform/backend/json_dispatch.h"
#include "platform/prefs.h"

namespace skirmish {

namespace {

// The world's wall clock: virtual and fast in a headless run, real in a window.
class WorldBackendClock final : public BackendClock {
 public:
  explicit WorldBackendClock(World& world) : world_(world) {}
  BackendTime now() const override { return world_.utcNow(); }

 private:
  World& world_;
};

}  // namespace

std::filesystem::path EmbeddedBackend::defaultStoreFile(std::string_view profile) {
  return userDataFolder(profile) / "backend.sqlite";
}

Result<std::unique_ptr<EmbeddedBackend>> EmbeddedBackend::open(World& world, EmbeddedBackendOptions options) {
  BackendStoreOptions store{
      .file = options.storeFile.empty() ? defaultStoreFile(options.profile) : options.storeFile,
      .createIfMissing = true,
      .seedFolder = options.seedFolder.empty() ? world.assets().root() / "config" : options.seedFolder,
  };
  auto core = BackendCore::open(store, std::make_shared<WorldBackendClock>(world), options.core);
  if (!core) return core.status();
  return std::unique_ptr<EmbeddedBackend>(new EmbeddedBackend(world, std::move(core).value()));
}

Status EmbeddedBackend::checkHealth() { return core_->checkHealth(); }

void EmbeddedBackend::send(std::string_view operation, const std::string& ticket, Json request,
                           std::function<void(BackendResult<Json>)> done) {
  BackendResult<Json> result = dispatchJson(*core_, operation, ticket, request);
  if (!result) world_.log().debug("backend: {}", result.error().report());
  world_.post([done = std::move(done), result = std::move(result)]() mutable { done(std::move(result)); });
}

}  // namespace skirmish
