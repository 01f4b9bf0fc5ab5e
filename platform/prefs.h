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

#include "common/result.h"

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
  // Writes every value. The file store also saves after each change above and keeps the
  // outcome in lastSave(). A failure names the file and the cause; the values stay in
  // memory (the next save that succeeds writes them all) and the file keeps what it had.
  virtual Status save() { return Status::success(); }
  // The outcome of the latest save, the automatic ones included.
  const Status& lastSave() const { return lastSave_; }

 protected:
  std::map<std::string, Value, std::less<>> values_;
  Status lastSave_ = Status::success();
  void changed() { lastSave_ = save(); }
};

// For tests and headless runs without a profile.
class MemoryPrefs final : public Prefs {};

class FilePrefs final : public Prefs {
 public:
  // Reads the file if it exists. `problem` (if given) receives a description of a
  // corrupt or unreadable file; the store then starts empty.
  explicit FilePrefs(std::filesystem::path file, std::string* problem = nullptr);
  // Creates the folder if needed, writes a temp file beside the file and renames it over.
  // Fails when the folder cannot be made, the temp file cannot be written or renamed, or an
  // unreadable file cannot be moved aside (it is then left as it is, not written over).
  Status save() override;
  const std::filesystem::path& file() const { return file_; }

 private:
  Status moveAside();
  std::filesystem::path file_;
  bool moveAsideBeforeWrite_ = false;
};

// The folder for a profile's files: $SKIRMISH_DATA, else $XDG_DATA_HOME/skirmish, else
// ~/.local/share/skirmish; with a profile name, a subfolder of it.
std::filesystem::path userDataFolder(std::string_view profile = {});

}  // namespace skirmish
