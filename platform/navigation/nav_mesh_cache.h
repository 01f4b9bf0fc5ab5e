#pragma once
// Built navigation meshes kept on disk by geometry hash, so an arena loads its mesh
// instead of building it again. Files are checked (magic, version, hash, size, checksum)
// before use; a bad or foreign file is ignored and rebuilt over. A read-only baked folder
// (the meshes the content tools made for the shipped arenas, in the same files) is looked
// in first, so even a first run loads rather than builds.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace skirmish {

class NavMeshCache {
 public:
  // An empty folder keeps nothing; an empty baked folder has nothing.
  explicit NavMeshCache(std::filesystem::path folder, std::filesystem::path baked = {})
      : folder_(std::move(folder)), baked_(std::move(baked)) {}
  // $XDG_CACHE_HOME/skirmish/navmesh, else ~/.cache/skirmish/navmesh; empty without either.
  static std::filesystem::path defaultFolder();

  const std::filesystem::path& folder() const { return folder_; }
  const std::filesystem::path& bakedFolder() const { return baked_; }
  std::optional<std::vector<unsigned char>> load(std::uint64_t hash) const;
  // The file name a mesh of this geometry hash has in either folder.
  static std::string fileName(std::uint64_t hash);
  // Written whole or not at all (a temporary file, then renamed). False on failure.
  bool store(std::uint64_t hash, const std::vector<unsigned char>& data) const;

 private:
  static std::optional<std::vector<unsigned char>> loadFrom(const std::filesystem::path& file, std::uint64_t hash);
  std::filesystem::path folder_;
  std::filesystem::path baked_;
};

}  // namespace skirmish
