#pragma once
// Local preferences: string, int and float values by key, one file per profile.
// The file store writes atomically (temp file, then rename). A corrupt or unreadable file
// is logged and read as empty; it is moved aside (".corrupt" beside it) before anything is
// written over it, so nothing is lost silently.

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace skirmish {

class Prefs {
 public:
  using Value = std::variant<std::string, int, float>;
  virtual ~Prefs() = default;

  bool hasKey(std::string_view key) const;
  // The stored value, or `fallback` when absent or of another kind.
  std::string getString(std::string_view key, std::string_view fallback = "") const;
  int getInt(std::string_view key, int fallback = 0) const;
  float getFloat(std::string_view key, float fallback = 0.0f) const;
  void setString(std::string_view key, std::string value);
  void setInt(std::string_view key, int value);
  void setFloat(std::string_view key, float value);
  void deleteKey(std::string_view key);
  void deleteAll();
  // Writes pending changes; the file store also saves on every set.
  virtual void save() {}

 protected:
  std::map<std::string, Value, std::less<>> values_;
  virtual void changed() {}
};

// For tests and headless runs without a profile.
class MemoryPrefs final : public Prefs {};

class FilePrefs final : public Prefs {
 public:
  // Reads the file if it exists. `problem` (if given) receives a description of a
  // corrupt or unreadable file; the store then starts empty.
  explicit FilePrefs(std::filesystem::path file, std::string* problem = nullptr);
  void save() override;
  const std::filesystem::path& file() const { return file_; }

 private:
  void changed() override { save(); }
  std::filesystem::path file_;
  bool moveAsideBeforeWrite_ = false;
};

// The folder for a profile's files: $SKIRMISH_DATA, else $XDG_DATA_HOME/skirmish, else
// ~/.local/share/skirmish; with a profile name, a subfolder of it.
std::filesystem::path userDataFolder(std::string_view profile = {});

}  // namespace skirmish
