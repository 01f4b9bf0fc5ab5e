#pragma once
// The backend of a `skirmish sim` run: one store for the whole run in a temporary folder,
// removed when the run ends, that every world's embedded backend opens (unless a server
// was chosen), and a sign-in by the world's own device id, standing in for the login
// scene that a sim run skips.

#include <filesystem>

#include "common/result.h"
#include "platform/engine.h"

namespace skirmish {

class TemporaryStore {
 public:
  // Makes the folder; fails naming it.
  static Result<TemporaryStore> make();
  TemporaryStore(TemporaryStore&& other) noexcept : folder_(std::move(other.folder_)) { other.folder_.clear(); }
  TemporaryStore& operator=(TemporaryStore&&) = delete;
  TemporaryStore(const TemporaryStore&) = delete;
  ~TemporaryStore();

  std::filesystem::path file() const { return folder_ / "backend.sqlite"; }

 private:
  explicit TemporaryStore(std::filesystem::path folder) : folder_(std::move(folder)) {}
  std::filesystem::path folder_;
};

// Asks the world's backend to sign in by the world's device id to the newest project,
// creating the account; the reply fills the run's `user.userID` if a RunState exists by
// then, and a refusal is logged. Fails when the world has no backend or no project.
Status signInByDeviceId(World& world);

}  // namespace skirmish
