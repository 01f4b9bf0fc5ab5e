/*
 * Keeps typed values in one map and, in the file-backed store, carries that map to and from a JSON
 * object. Setters and deletions edit values_ and then call changed(), which runs the virtual
 * save() and puts its outcome in lastSave_. The FilePrefs constructor fills values_ directly, so
 * loading writes nothing. A file it cannot use is only noted in a flag there, and save() acts on
 * that flag before it writes.
 */
#include "platform/prefs.h"

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <system_error>

namespace skirmish {

// True for a value of any kind, so getInt can still give its fallback for a key that is here.
bool Prefs::hasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

std::string Prefs::getString(std::string_view key, std::string_view fallback) const {
  auto it = values_.find(key);
  if (it != values_.end()) {
    if (const auto* s = std::get_if<std::string>(&it->second)) return *s;
  }
  return std::string(fallback);
}

int Prefs::getInt(std::string_view key, int fallback) const {
  auto it = values_.find(key);
  if (it != values_.end()) {
    // Kinds are not converted: 3.0f stored by setFloat reads here as the fallback, not as 3.
    if (const auto* v = std::get_if<int>(&it->second)) return *v;
  }
  return fallback;
}

float Prefs::getFloat(std::string_view key, float fallback) const {
  auto it = values_.find(key);
  if (it != values_.end()) {
    if (const auto* v = std::get_if<float>(&it->second)) return *v;
  }
  return fallback;
}

void Prefs::setString(std::string_view key, std::string value) {
  values_.insert_or_assign(std::string(key), Value{std::move(value)});
  changed();
}

void Prefs::setInt(std::string_view key, int value) {
  values_.insert_or_assign(std::string(key), Value{value});
  changed();
}

void Prefs::setFloat(std::string_view key, float value) {
  values_.insert_or_assign(std::string(key), Value{value});
  changed();
}

void Prefs::deleteKey(std::string_view key) {
  auto it = values_.find(key);
  // An absent key changes nothing, so no save runs and lastSave_ keeps its earlier outcome.
  if (it == values_.end()) return;
  values_.erase(it);
  changed();
}

void Prefs::deleteAll() {
  values_.clear();
  changed();
}

// File form: {"KEY": {"s": "text"} | {"i": 3} | {"f": 0.5}}, so a value keeps its kind.
FilePrefs::FilePrefs(std::filesystem::path file, std::string* problem) : file_(std::move(file)) {
  std::error_code ec;
  if (!std::filesystem::exists(file_, ec)) return;
  // Starts as discarded, so a file that cannot be opened ends in the same check below as one that
  // fails to parse.
  nlohmann::json j(nlohmann::json::value_t::discarded);
  // A folder in the file's place opens but throws on the first read.
  if (std::ifstream in(file_); in && std::filesystem::is_regular_file(file_, ec)) {
    try {
      j = nlohmann::json::parse(in, nullptr, false);
    } catch (const std::ios_base::failure&) {
    }
  }
  if (j.is_discarded() || !j.is_object()) {
    moveAsideBeforeWrite_ = true;
    if (problem != nullptr) *problem = file_.string() + ": unreadable or corrupt preferences; starting empty";
    return;
  }
  for (auto& [key, v] : j.items()) {
    // One misshapen entry is skipped and the others still load.
    if (!v.is_object() || v.size() != 1) continue;
    // The "f" branch takes whole numbers too: {"f": 1} reads as 1.0f, while {"i": 2.5} is skipped.
    if (v.contains("s") && v["s"].is_string())
      values_[key] = v["s"].get<std::string>();
    else if (v.contains("i") && v["i"].is_number_integer())
      values_[key] = v["i"].get<int>();
    else if (v.contains("f") && v["f"].is_number())
      values_[key] = v["f"].get<float>();
  }
}

Status FilePrefs::moveAside() {
  // Keep the damaged file for a person to look at instead of writing over it.
  const std::filesystem::path aside = file_.string() + ".corrupt";
  std::error_code ec;
  std::filesystem::rename(file_, aside, ec);
  std::error_code gone;
  // A failed rename counts only while the file is still there; if it has gone, nothing is left to
  // protect.
  if (ec && std::filesystem::exists(file_, gone)) {
    return Status::failure("cannot move the unreadable " + file_.string() + " aside to " + aside.string() + " (" +
                           ec.message() + "); it is not written over");
  }
  moveAsideBeforeWrite_ = false;
  return Status::success();
}

Status FilePrefs::save() {
  std::error_code ec;
  if (file_.has_parent_path()) std::filesystem::create_directories(file_.parent_path(), ec);
  if (ec) return Status::failure("cannot create the folder of " + file_.string() + " (" + ec.message() + ")");
  if (moveAsideBeforeWrite_) {
    if (Status s = moveAside(); !s) return s;
  }
  // An explicit object, so an empty map is written as {} and not as null, which the constructor
  // would refuse.
  nlohmann::json j = nlohmann::json::object();
  for (const auto& [key, v] : values_) {
    if (const auto* s = std::get_if<std::string>(&v))
      j[key] = {{"s", *s}};
    else if (const auto* i = std::get_if<int>(&v))
      j[key] = {{"i", *i}};
    else
      j[key] = {{"f", std::get<float>(v)}};
  }
  const std::filesystem::path tmp = file_.string() + ".tmp";
  const auto failed = [&](const std::string& cause) {
    std::error_code ignored;
    if (std::filesystem::is_regular_file(tmp, ignored)) std::filesystem::remove(tmp, ignored);
    return Status::failure("preferences not saved to " + file_.string() + ": " + cause);
  };
  {
    std::ofstream out(tmp, std::ios::trunc);
    out << j.dump(1);
    // Brings buffered write errors out before the rename; the end of the block then closes the
    // file.
    out.flush();
    if (!out) return failed("cannot write " + tmp.string());
  }
  std::filesystem::rename(tmp, file_, ec);
  if (ec) return failed("cannot replace it (" + ec.message() + ")");
  return Status::success();
}

std::filesystem::path userDataFolder(std::string_view profile) {
  std::filesystem::path base;
  // A variable set to nothing counts as unset and the next one is tried.
  if (const char* d = std::getenv("SKIRMISH_DATA"); d != nullptr && *d != '\0') {
    base = d;
  } else if (const char* x = std::getenv("XDG_DATA_HOME"); x != nullptr && *x != '\0') {
    base = std::filesystem::path(x) / "skirmish";
  } else if (const char* h = std::getenv("HOME"); h != nullptr && *h != '\0') {
    base = std::filesystem::path(h) / ".local/share/skirmish";
  } else {
    base = "skirmish-data";
  }
  return profile.empty() ? base : base / std::string(profile);
}

}  // namespace skirmish
