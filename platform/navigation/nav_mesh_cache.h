#pragma once
// Built navigation meshes kept on disk by geometry hash, so an arena loads its mesh
// instead of building it again. Files are checked (magic, version, hash, size, checksum)
// before use; a bad or foreign file is ignored and rebuilt over.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace skirmish {

class NavMeshCache {
 public:
  // An empty folder keeps nothing.
  explicit NavMeshCache(std::filesystem::path folder) : folder_(std::move(folder)) {}
  // $XDG_CACHE_HOME/skirmish/navmesh, else ~/.cache/skirmish/navmesh; empty without either.
  static std::filesystem::path defaultFolder();

  const std::filesystem::path& folder() const { return folder_; }
  std::optional<std::vector<unsigned char>> load(std::uint64_t hash) const;
  // Written whole or not at all (a temporary file, then renamed). False on failure.
  bool store(std::uint64_t hash, const std::vector<unsigned char>& data) const;

 private:
  std::filesystem::path fileFor(std::uint64_t hash) const;
  std::filesystem::path folder_;
};

}  // namespace skirmish
