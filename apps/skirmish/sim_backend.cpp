/*
 * Gives a run a store folder that lives as long as its TemporaryStore object, and sends the
 * sign-in request for a world. The caller must keep the object until the worlds that use the file
 * are gone.
 */
#include "apps/skirmish/sim_backend.h"

#include <cstdlib>

#include "frontend/run_state.h"
#include "platform/backend.h"
#include "platform/backend/seed_data.h"

namespace skirmish {

Result<TemporaryStore> TemporaryStore::make() {
  std::string pattern = (std::filesystem::temp_directory_path() / "skirmish-sim-XXXXXX").string();
  // mkdtemp replaces the X's in place, so pattern holds the real folder name afterwards.
  if (mkdtemp(pattern.data()) == nullptr) return Result<TemporaryStore>::failure("cannot make the folder " + pattern);
  return TemporaryStore(std::filesystem::path(pattern));
}

TemporaryStore::~TemporaryStore() {
  // A moved-from store has an empty path and must not delete the folder its successor owns.
  if (folder_.empty()) return;
  std::error_code ec;
  std::filesystem::remove_all(folder_, ec);
}

namespace {
// New accounts go to the newest project, the last of the seed's list.
Result<std::string> newestProject(World& world) {
  auto projects = loadProjectsFile(world.assets().root() / "config" / "projects.json");
  if (!projects) return Result<std::string>::failure(projects.error());
  if (projects.value().empty()) return Result<std::string>::failure("config/projects.json lists no project");
  return projects.value().back();
}
}  // namespace

// Success means the request was made; a refusal goes to the world's log and does not reach the
// caller.
Status signInByDeviceId(World& world) {
  BackendClient* backend = world.system<BackendClient>();
  if (backend == nullptr) return Status::failure("no backend to sign in to");
  auto project = newestProject(world);
  if (!project) return Status::failure(project.error());
  backend->call(
      SignInWithDeviceIdRequest{
          .projectId = std::move(project).value(), .deviceId = world.deviceId(), .createAccount = true},
      [&world](const SignInReply& reply) {
        if (RunState* gm = RunState::instan(world)) gm->user.userID = reply.accountId;
      },
      [&world](const BackendError& e) { world.log().warn("sign-in: {}", e.report()); });
  return Status::success();
}

}  // namespace skirmish
