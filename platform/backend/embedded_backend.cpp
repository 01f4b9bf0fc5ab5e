#include "platform/backend.h"
#include "platform/backend/json_dispatch.h"
#include "platform/backend/store_error.h"
#include "platform/prefs.h"

namespace skirmish {

namespace {

// The world's wall clock (virtual and fast in a headless run, real in a window), moved on
// so that it never reads behind what the store recorded: a headless run plays minutes in
// seconds, and the next run on the same store would otherwise start in its past, where the
// grant rate bounds refuse what a player would be paid.
class WorldBackendClock final : public BackendClock {
 public:
  explicit WorldBackendClock(World& world) : world_(world) {}
  BackendTime now() const override { return world_.utcNow() + ahead_; }
  void continueFrom(BackendTime latest) {
    const BackendTime start = world_.utcNow();
    if (latest >= start) ahead_ = latest - start + std::chrono::milliseconds(1);
  }

 private:
  World& world_;
  BackendTime::duration ahead_{0};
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
  auto clock = std::make_shared<WorldBackendClock>(world);
  auto core = BackendCore::open(store, clock, options.core);
  if (!core) return core.status();
  try {
    if (auto latest = core.value()->store().latestRecordedTime()) clock->continueFrom(*latest);
  } catch (const StoreError& e) {
    return Status::failure(std::string("reading the latest time of ") + store.file.string() + ": " + e.what());
  }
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
