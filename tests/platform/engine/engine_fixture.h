/*
 * Supplies what engine tests need to build a world: a temporary assets folder, a component that
 * writes down each lifecycle call, and options that join the two. The options point at the folder,
 * so the folder object has to live as long as anything that reads assets through them.
 */
#pragma once
// A world over a throw-away assets folder, with a recorder component whose calls land in
// one shared log so tests can read the order of lifecycle calls.

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/engine.h"

namespace skirmish::test {

class TempAssets {
 public:
  TempAssets() {
    std::random_device rd;
    // The random number keeps test runs going on at the same time out of each other's folders.
    root_ = std::filesystem::temp_directory_path() / ("skirmish-assets-" + std::to_string(rd()));
    std::filesystem::create_directories(root_);
  }
  ~TempAssets() { std::filesystem::remove_all(root_); }
  void write(const std::string& rel, const std::string& text) const {
    const auto p = root_ / rel;
    // Opening a file for writing does not create missing folders, so they are made first.
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p) << text;
  }
  const std::filesystem::path& root() const { return root_; }

 private:
  std::filesystem::path root_;
};

class Recorder : public Component {
 public:
  // Not owned, and null until a test sets it. While it is null, calls go unrecorded.
  std::vector<std::string>* log = nullptr;
  std::string label = "r";
  Ref<GameObject> target;
  // The base class reads its own settings first, then the label and target are read from the same
  // reader.
  void configure(ConfigReader& c) override {
    Component::configure(c);
    c.get("label", label);
    c.object("target", target);
  }
  void note(const char* what) {
    if (log != nullptr) log->push_back(label + ":" + what);
  }
  void awake() override { note("awake"); }
  void onEnable() override { note("enable"); }
  void start() override { note("start"); }
  void fixedUpdate() override { note("fixed"); }
  void update() override { note("update"); }
  void lateUpdate() override { note("late"); }
  void onDisable() override { note("disable"); }
  void onDestroy() override { note("destroy"); }
};

// Registers the recorder under the name by which files can ask for it.
inline std::shared_ptr<ComponentRegistry> recorderRegistry() {
  auto r = std::make_shared<ComponentRegistry>();
  r->add<Recorder>("Recorder");
  return r;
}

inline WorldOptions optionsFor(const TempAssets& assets, std::string name = "test") {
  WorldOptions o;
  o.name = std::move(name);
  o.assets = std::make_shared<const Assets>(assets.root());
  o.registry = recorderRegistry();
  return o;
}

}  // namespace skirmish::test
