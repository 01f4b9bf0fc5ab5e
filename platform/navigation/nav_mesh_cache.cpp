/*
 * Stores each mesh as a fixed header followed by the raw Detour bytes, in a file named after the
 * geometry hash. Loading tries the baked folder and then the writable one, and treats a file that
 * fails a check as a miss, so the caller simply builds. Storing writes only to the writable
 * folder, through a temporary file that is renamed into place.
 */
#include "platform/navigation/nav_mesh_cache.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>

#include "platform/navigation/nav_geometry.h"

namespace skirmish {

namespace {
constexpr char kMagic[4] = {'S', 'K', 'N', 'M'};
// Files with another number are misses, so changing it discards every stored mesh.
constexpr std::uint32_t kVersion = 1;
// 64 MiB, checked before the buffer is allocated so that a damaged size field can't request huge
// memory.
constexpr std::uint64_t kMaxData = 64ull << 20;

// Written and read as raw bytes in the machine's own byte order; the fields add up to 32 bytes
// without padding.
struct Header {
  char magic[4];
  std::uint32_t version;
  std::uint64_t hash;
  std::uint64_t size;
  std::uint64_t checksum;
};
}  // namespace

std::filesystem::path NavMeshCache::defaultFolder() {
  // A relative or empty value is passed over, so the cache never depends on the working directory.
  if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg != nullptr && *xdg == '/') {
    return std::filesystem::path(xdg) / "skirmish" / "navmesh";
  }
  if (const char* home = std::getenv("HOME"); home != nullptr && *home == '/') {
    return std::filesystem::path(home) / ".cache" / "skirmish" / "navmesh";
  }
  return {};
}

std::string NavMeshCache::fileName(std::uint64_t hash) {
  char name[32];
  // Zero-padded to 16 hex digits: 255 gives 00000000000000ff.navmesh.
  std::snprintf(name, sizeof(name), "%016llx.navmesh", static_cast<unsigned long long>(hash));
  return name;
}

std::optional<std::vector<unsigned char>> NavMeshCache::load(std::uint64_t hash) const {
  if (!baked_.empty()) {
    if (auto data = loadFrom(baked_ / fileName(hash), hash)) return data;
  }
  if (folder_.empty()) return std::nullopt;
  return loadFrom(folder_ / fileName(hash), hash);
}

std::optional<std::vector<unsigned char>> NavMeshCache::loadFrom(const std::filesystem::path& file,
                                                                 std::uint64_t hash) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  Header h{};
  if (!in.read(reinterpret_cast<char*>(&h), sizeof(h))) return std::nullopt;
  if (std::memcmp(h.magic, kMagic, sizeof(kMagic)) != 0 || h.version != kVersion || h.hash != hash || h.size == 0 ||
      h.size > kMaxData) {
    return std::nullopt;
  }
  std::vector<unsigned char> data(h.size);
  if (!in.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(h.size))) return std::nullopt;
  // Bytes left after the declared size mean the file isn't what the header says.
  if (in.peek() != std::char_traits<char>::eof()) return std::nullopt;
  if (fnv1a(kFnvOffset, data.data(), data.size()) != h.checksum) return std::nullopt;
  return data;
}

bool NavMeshCache::store(std::uint64_t hash, const std::vector<unsigned char>& data) const {
  // The same size limits as loadFrom, so nothing is written that it would refuse.
  if (folder_.empty() || data.empty() || data.size() > kMaxData) return false;
  std::error_code ec;
  std::filesystem::create_directories(folder_, ec);
  if (ec) return false;
  const std::filesystem::path target = folder_ / fileName(hash);
  std::filesystem::path temp = target;
  // The random suffix keeps two processes storing the same mesh out of each other's file, and
  // staying in the folder keeps the rename on one file system.
  temp += ".tmp" + std::to_string(std::random_device{}());
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    Header h{};
    std::memcpy(h.magic, kMagic, sizeof(kMagic));
    h.version = kVersion;
    h.hash = hash;
    h.size = data.size();
    h.checksum = fnv1a(kFnvOffset, data.data(), data.size());
    out.write(reinterpret_cast<const char*>(&h), sizeof(h));
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    // Stream errors stick, so this one test also covers a failed open or an earlier failed write.
    if (!out.flush()) {
      out.close();
      std::filesystem::remove(temp, ec);
      return false;
    }
  }
  std::filesystem::rename(temp, target, ec);
  if (ec) std::filesystem::remove(temp, ec);
  return !ec;
}

}  // namespace skirmish
