/*
 * Turns the JSON of a controller file into a shared, read-only AnimatorController, replacing the
 * names in it with list indices. ControllerParser fills one controller in a fixed order:
 * parameters, clips with the bones they animate, then layers, because each later part looks up
 * names gathered by an earlier one. The parsing steps return false on a problem, and the first
 * message recorded in error_ travels back up to run(), which returns either that message or the
 * finished controller. The small functions before the class translate words into enums and decide
 * which condition modes suit which parameter type.
 */
#include "platform/animation/animator_controller.h"

#include <algorithm>
#include <optional>

namespace skirmish {

std::string_view parameterTypeName(AnimatorParameterType type) {
  switch (type) {
    case AnimatorParameterType::Float:
      return "float";
    case AnimatorParameterType::Int:
      return "int";
    case AnimatorParameterType::Bool:
      return "bool";
    case AnimatorParameterType::Trigger:
      return "trigger";
  }
  // Reached only when the value is none of the four enumerators, for example after a cast from an
  // integer.
  return "?";
}

// A linear scan that returns the position in states. The parser also calls it while the list is
// still growing, to reject repeated names, so a parsed layer has at most one match.
int AnimatorLayer::stateIndex(std::string_view stateName) const {
  for (std::size_t i = 0; i < states.size(); ++i) {
    if (states[i].name == stateName) return static_cast<int>(i);
  }
  return -1;
}

int AnimatorController::parameterIndex(std::string_view name) const {
  for (std::size_t i = 0; i < parameters_.size(); ++i) {
    if (parameters_[i].name == name) return static_cast<int>(i);
  }
  return -1;
}

namespace {

// Builds the index part of an error path: at("layers", 0) gives "layers[0]", and the result can be
// extended and indexed again, as in "layers[0].states[1]".
std::string at(const std::string& path, std::size_t index) { return path + "[" + std::to_string(index) + "]"; }

// A value that is not a string and an unknown word both give nullopt, so the caller needs one
// error for both. The is_string test comes first because get<std::string>() throws on other JSON
// types.
std::optional<AnimatorParameterType> parseType(const Json& j) {
  if (!j.is_string()) return std::nullopt;
  const auto s = j.get<std::string>();
  if (s == "float") return AnimatorParameterType::Float;
  if (s == "int") return AnimatorParameterType::Int;
  if (s == "bool") return AnimatorParameterType::Bool;
  if (s == "trigger") return AnimatorParameterType::Trigger;
  return std::nullopt;
}

// Matching is exact and case-sensitive: "ifNot" is accepted, "ifnot" is not.
std::optional<ConditionMode> parseMode(const Json& j) {
  if (!j.is_string()) return std::nullopt;
  const auto s = j.get<std::string>();
  if (s == "if") return ConditionMode::If;
  if (s == "ifNot") return ConditionMode::IfNot;
  if (s == "greater") return ConditionMode::Greater;
  if (s == "less") return ConditionMode::Less;
  if (s == "equals") return ConditionMode::Equals;
  if (s == "notEqual") return ConditionMode::NotEqual;
  return std::nullopt;
}

// If and IfNot take no threshold, so they go with Bool, while a Trigger can only be tested for
// being set. Float allows Greater and Less but no equality test; Int allows all four comparisons.
bool modeFits(ConditionMode mode, AnimatorParameterType type) {
  switch (type) {
    case AnimatorParameterType::Trigger:
      return mode == ConditionMode::If;
    case AnimatorParameterType::Bool:
      return mode == ConditionMode::If || mode == ConditionMode::IfNot;
    case AnimatorParameterType::Float:
      return mode == ConditionMode::Greater || mode == ConditionMode::Less;
    case AnimatorParameterType::Int:
      return mode == ConditionMode::Greater || mode == ConditionMode::Less || mode == ConditionMode::Equals ||
             mode == ConditionMode::NotEqual;
  }
  return false;
}

}  // namespace

// Reads one file; keeps the first problem with the path of the field that caused it.
class ControllerParser {
 public:
  // The file name goes straight into the controller because fail() reads it from there when it
  // builds a message.
  explicit ControllerParser(std::string file) { out_->file_ = std::move(file); }

  // Good for one call per parser, since success moves out_ away and leaves it null.
  Result<std::shared_ptr<const AnimatorController>> run(const Json& json) {
    if (!json.is_object()) return failure("", "a controller file must be a JSON object");
    // The order matters: layer masks are sized by the bones that clips() collects, states look up
    // clips, and conditions look up parameters. The || chain stops at the first part that fails.
    if (!parameters(json) || !clips(json) || !layers(json)) return failure();
    // The move hands over the parser's only reference and converts it to a pointer to const, so
    // nobody can change the controller through the result.
    return std::shared_ptr<const AnimatorController>(std::move(out_));
  }

 private:
  Result<std::shared_ptr<const AnimatorController>> failure(const std::string& field, const std::string& problem) {
    fail(field, problem);
    return failure();
  }
  Result<std::shared_ptr<const AnimatorController>> failure() const {
    return Result<std::shared_ptr<const AnimatorController>>::failure(error_);
  }
  // Returns false in all cases so that a check can end with "return fail(...)". Only the first
  // call writes; later ones keep the earlier message. An empty field drops the field part:
  // "a.json: a controller file must be a JSON object".
  bool fail(const std::string& field, const std::string& problem) {
    if (error_.empty()) {
      error_ = out_->file_;
      if (!field.empty()) error_ += " field '" + field + "'";
      error_ += ": " + problem;
    }
    return false;
  }
  // A missing optional number returns true and leaves out untouched, so the default set in the
  // struct stays in force. A value that is present must be a number even when it is optional.
  bool number(const Json& parent, const char* key, const std::string& path, float& out, bool required) {
    auto it = parent.find(key);
    if (it == parent.end()) return !required || fail(path + "." + key, "required but missing");
    if (!it->is_number()) return fail(path + "." + key, "must be a number");
    out = it->get<float>();
    return true;
  }
  // Optional in all uses: a missing key keeps the value out already has. The numbers 0 and 1 are
  // refused.
  bool flag(const Json& parent, const char* key, const std::string& path, bool& out) {
    auto it = parent.find(key);
    if (it == parent.end()) return true;
    if (!it->is_boolean()) return fail(path + "." + key, "must be true or false");
    out = it->get<bool>();
    return true;
  }
  // Unlike number() and flag(), the key is required here; missing, of another type and empty all
  // end in the same message.
  bool text(const Json& parent, const char* key, const std::string& path, std::string& out) {
    auto it = parent.find(key);
    if (it == parent.end() || !it->is_string() || it->get<std::string>().empty()) {
      return fail(path + "." + key, "must be a non-empty string");
    }
    out = it->get<std::string>();
    return true;
  }

  bool parameters(const Json& json) {
    auto list = json.find("parameters");
    if (list == json.end()) return true;
    if (!list->is_array()) return fail("parameters", "must be a list");
    for (std::size_t i = 0; i < list->size(); ++i) {
      const Json& p = (*list)[i];
      const std::string path = at("parameters", i);
      if (!p.is_object()) return fail(path, "must be an object");
      AnimatorParameterDef def;
      if (!text(p, "name", path, def.name)) return false;
      // def is not in the list yet, so a hit can only be an earlier parameter with the same name.
      // Unique names keep the lookup in condition() unambiguous.
      if (out_->parameterIndex(def.name) >= 0) return fail(path + ".name", "repeats '" + def.name + "'");
      auto type = p.find("type");
      const auto parsed = type == p.end() ? std::nullopt : parseType(*type);
      if (!parsed) return fail(path + ".type", "must be \"float\", \"int\", \"bool\" or \"trigger\"");
      def.type = *parsed;
      // defaultValue() switches on def.type, so the type has to be set before this call.
      if (!defaultValue(p, path, def)) return false;
      out_->parameters_.push_back(std::move(def));
    }
    return true;
  }
  // Fills only the default field that belongs to def.type; without a "default" key all three keep
  // the struct's initial values.
  bool defaultValue(const Json& p, const std::string& path, AnimatorParameterDef& def) {
    auto d = p.find("default");
    if (d == p.end()) return true;
    switch (def.type) {
      case AnimatorParameterType::Float:
        if (!d->is_number()) return fail(path + ".default", "must be a number");
        def.defaultFloat = d->get<float>();
        return true;
      case AnimatorParameterType::Int:
        // Stricter than the Float case: 3 passes, but 3.0 is stored as a floating-point number and
        // is refused. A Float parameter accepts both.
        if (!d->is_number_integer()) return fail(path + ".default", "must be an integer");
        def.defaultInt = d->get<int>();
        return true;
      case AnimatorParameterType::Bool:
        if (!d->is_boolean()) return fail(path + ".default", "must be true or false");
        def.defaultBool = d->get<bool>();
        return true;
      case AnimatorParameterType::Trigger:
        // Any "default" on a trigger is an error, even false.
        return fail(path + ".default", "a trigger has no default");
    }
    return true;
  }

  // Finds the bone or appends it, so the bone list is the union of the bones named by all clips,
  // in order of first appearance. Bones are only appended, which keeps indices already stored in
  // curves valid.
  int boneIndex(const std::string& name) {
    auto& bones = out_->bones_;
    for (std::size_t i = 0; i < bones.size(); ++i) {
      if (bones[i].name == name) return static_cast<int>(i);
    }
    // The new bone starts with its three channel flags false; boneCurves() sets them as it meets
    // keys. This push_back can move the list, so a reference to a bone must be taken after the
    // call.
    bones.push_back({name});
    return static_cast<int>(bones.size() - 1);
  }

  // Keys are [time, x, y, z]; rotations are euler degrees, turned into quaternions here.
  bool vectorKeys(const Json& j, const std::string& path, float length, std::vector<VectorKey>& out) {
    // An empty list is refused because sampleKeys() reads a key without checking that there is
    // one.
    if (!j.is_array() || j.empty()) return fail(path, "must be a non-empty list of [time, x, y, z] keys");
    float previous = 0.0f;
    for (std::size_t k = 0; k < j.size(); ++k) {
      const Json& key = j[k];
      // The array and size tests run before all_of, so the four reads below have elements to read
      // and each is a number.
      const bool shaped = key.is_array() && key.size() == 4 &&
                          std::all_of(key.begin(), key.end(), [](const Json& v) { return v.is_number(); });
      if (!shaped) return fail(at(path, k), "must be [time, x, y, z]");
      VectorKey v{key[0].get<float>(), {key[1].get<float>(), key[2].get<float>(), key[3].get<float>()}};
      // Both ends are allowed: in a clip of length 2, keys at 0 and at 2 pass.
      if (v.time < 0.0f || v.time > length) return fail(at(path, k), "time is outside the clip's length");
      // Equal times pass and make a jump. With keys at 0, 0.5, 0.5 and 1, time 0.4 blends towards
      // the first key at 0.5, while time 0.5 already gives the second. The binary search in
      // segment() depends on this order.
      if (v.time < previous) return fail(at(path, k), "keys must be in time order");
      previous = v.time;
      out.push_back(v);
    }
    return true;
  }

  bool boneCurves(const Json& clip, const std::string& path, AnimationClip& out) {
    auto bones = clip.find("bones");
    if (bones == clip.end()) return true;
    if (!bones->is_object()) return fail(path + ".bones", "must map bone names to keys");
    for (auto it = bones->begin(); it != bones->end(); ++it) {
      const std::string bonePath = path + ".bones." + it.key();
      if (!it->is_object()) return fail(bonePath, "must be an object of position, rotation or scale keys");
      BoneCurve curve;
      // Must come before the reference below, since adding a bone can relocate bones_. No bone is
      // added again until the next round of the loop, so the reference stays good for all
      // channels.
      curve.bone = boneIndex(it.key());
      AnimatedBone& bone = out_->bones_[static_cast<std::size_t>(curve.bone)];
      for (auto ch = it->begin(); ch != it->end(); ++ch) {
        const std::string chPath = bonePath + "." + ch.key();
        std::vector<VectorKey> keys;
        if (ch.key() != "position" && ch.key() != "rotation" && ch.key() != "scale") {
          return fail(chPath, "is not position, rotation or scale");
        }
        // Checks key times against out.length, so the clip's length must be parsed before its
        // curves.
        if (!vectorKeys(*ch, chPath, out.length, keys)) return false;
        if (ch.key() == "position") {
          curve.position = std::move(keys);
          // The flags gather over all clips and are not cleared, so a bone shows a channel as
          // animated once one clip has keys for it.
          bone.position = true;
        } else if (ch.key() == "scale") {
          curve.scale = std::move(keys);
          bone.scale = true;
        } else {
          // Converting at load lets sampling slerp directly. Slerp takes the shorter arc: keys at
          // 0 and 270 degrees about one axis turn 90 degrees backwards unless keys in between lead
          // the way.
          for (const VectorKey& k : keys) curve.rotation.push_back({k.time, quatFromEuler(k.value)});
          bone.rotation = true;
        }
      }
      out.curves.push_back(std::move(curve));
    }
    return true;
  }

  bool events(const Json& clip, const std::string& path, AnimationClip& out) {
    auto list = clip.find("events");
    if (list == clip.end()) return true;
    if (!list->is_array()) return fail(path + ".events", "must be a list");
    for (std::size_t i = 0; i < list->size(); ++i) {
      const Json& e = (*list)[i];
      const std::string ePath = at(path + ".events", i);
      if (!e.is_object()) return fail(ePath, "must be {\"time\": seconds, \"method\": name}");
      AnimationEvent ev;
      if (!number(e, "time", ePath, ev.time, true) || !text(e, "method", ePath, ev.method)) return false;
      if (ev.time < 0.0f || ev.time > out.length) return fail(ePath + ".time", "is outside the clip's length");
      out.events.push_back(std::move(ev));
    }
    // Events may be listed in any order, unlike keys, and are sorted here. The stable sort keeps
    // events with equal times in file order.
    std::stable_sort(out.events.begin(), out.events.end(),
                     [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
    return true;
  }

  bool clips(const Json& json) {
    auto map = json.find("clips");
    if (map == json.end()) return true;
    if (!map->is_object()) return fail("clips", "must map clip names to clips");
    for (auto it = map->begin(); it != map->end(); ++it) {
      const std::string path = "clips." + it.key();
      if (!it->is_object()) return fail(path, "must be an object");
      AnimationClip clip;
      clip.name = it.key();
      // Length comes first because curves, events and root motion are all checked against it.
      if (!number(*it, "length", path, clip.length, true)) return false;
      // Sampling divides by the length and takes fmod with it, so zero must not get through.
      if (!(clip.length > 0.0f)) return fail(path + ".length", "must be above 0");
      if (!flag(*it, "loop", path, clip.loop) || !boneCurves(*it, path, clip) || !events(*it, path, clip)) {
        return false;
      }
      // A missing "rootMotion" leaves the list empty, which rootPositionAt() reads as no travel. A
      // present one follows the same key rules as a bone channel.
      if (auto root = it->find("rootMotion"); root != it->end()) {
        if (!vectorKeys(*root, path + ".rootMotion", clip.length, clip.rootMotion)) return false;
      }
      out_->clips_.push_back(std::move(clip));
    }
    return true;
  }

  // Only useful after clips() has run. Returns -1 for an unknown name.
  int clipIndex(std::string_view name) const {
    const auto& clips = out_->clips_;
    for (std::size_t i = 0; i < clips.size(); ++i) {
      if (clips[i].name == name) return static_cast<int>(i);
    }
    return -1;
  }

  // The one required section: parameters and clips may be missing, layers may not. Exactly 32
  // layers still pass.
  bool layers(const Json& json) {
    auto list = json.find("layers");
    if (list == json.end() || !list->is_array() || list->empty()) return fail("layers", "must be a non-empty list");
    if (list->size() > 32) return fail("layers", "has more than 32 layers");
    for (std::size_t i = 0; i < list->size(); ++i) {
      AnimatorLayer layer;
      if (!parseLayer((*list)[i], at("layers", i), layer)) return false;
      out_->layers_.push_back(std::move(layer));
    }
    return true;
  }

  // States are read before defaultState and both transition lists, because those refer to states
  // by name. Without "defaultState" the index stays 0, which exists since states() refuses an
  // empty list.
  bool parseLayer(const Json& j, const std::string& path, AnimatorLayer& layer) {
    if (!j.is_object()) return fail(path, "must be an object");
    layer.name = j.value("name", std::string{});
    if (!number(j, "weight", path, layer.weight, false)) return false;
    if (layer.weight < 0.0f || layer.weight > 1.0f) return fail(path + ".weight", "must be within 0..1");
    if (!mask(j, path, layer) || !states(j, path, layer)) return false;
    if (auto d = j.find("defaultState"); d != j.end()) {
      layer.defaultState = d->is_string() ? layer.stateIndex(d->get<std::string>()) : -1;
      if (layer.defaultState < 0) return fail(path + ".defaultState", "names no state of the layer");
    }
    if (!transitionList(j, "anyState", path, layer)) return false;
    return transitionList(j, "transitions", path, layer);
  }

  bool mask(const Json& j, const std::string& path, AnimatorLayer& layer) {
    auto m = j.find("mask");
    if (m == j.end()) return true;
    if (!m->is_array()) return fail(path + ".mask", "must be a list of bone names");
    // One entry per bone, all off, then the listed ones are switched on: with bones Hips, Spine,
    // Arm, the mask ["Arm"] gives false, false, true. The size is final only because all clips are
    // already parsed.
    layer.boneMask.assign(out_->bones_.size(), false);
    for (std::size_t k = 0; k < m->size(); ++k) {
      const Json& name = (*m)[k];
      auto& bones = out_->bones_;
      auto found = std::find_if(bones.begin(), bones.end(), [&](const AnimatedBone& b) {
        // The is_string test guards get(), and makes an entry of another type match no bone, so it
        // ends in the error below.
        return name.is_string() && b.name == name.get<std::string>();
      });
      if (found == bones.end()) return fail(at(path + ".mask", k), "names no bone that a clip animates");
      layer.boneMask[static_cast<std::size_t>(found - bones.begin())] = true;
    }
    return true;
  }

  bool states(const Json& j, const std::string& path, AnimatorLayer& layer) {
    auto list = j.find("states");
    if (list == j.end() || !list->is_array() || list->empty())
      return fail(path + ".states", "must be a non-empty list");
    for (std::size_t i = 0; i < list->size(); ++i) {
      const Json& s = (*list)[i];
      const std::string sPath = at(path + ".states", i);
      if (!s.is_object()) return fail(sPath, "must be an object");
      AnimatorState state;
      if (!text(s, "name", sPath, state.name)) return false;
      // Transitions and defaultState name their states, so a repeat would make the later one
      // unreachable by name.
      if (layer.stateIndex(state.name) >= 0) return fail(sPath + ".name", "repeats '" + state.name + "'");
      if (auto c = s.find("clip"); c != s.end()) {
        // Without a "clip" key the state keeps clip -1 and is an empty state. A key that resolves
        // to -1 is an error instead, so a misspelled name cannot pass as an empty state.
        state.clip = c->is_string() ? clipIndex(c->get<std::string>()) : -1;
        if (state.clip < 0) return fail(sPath + ".clip", "names no clip: " + c->dump());
      }
      if (!number(s, "speed", sPath, state.speed, false)) return false;
      if (state.speed < 0.0f) return fail(sPath + ".speed", "must not be negative");
      layer.states.push_back(std::move(state));
    }
    return true;
  }

  // Reads both lists. An "anyState" entry has no source and goes into the layer's own list; a
  // "transitions" entry must name its source in "from".
  bool transitionList(const Json& j, const char* key, const std::string& path, AnimatorLayer& layer) {
    auto list = j.find(key);
    if (list == j.end()) return true;
    const std::string lPath = path + "." + key;
    if (!list->is_array()) return fail(lPath, "must be a list");
    const bool any = std::string_view(key) == "anyState";
    for (std::size_t i = 0; i < list->size(); ++i) {
      const Json& t = (*list)[i];
      const std::string tPath = at(lPath, i);
      if (!t.is_object()) return fail(tPath, "must be an object");
      int from = -1;
      if (!any) {
        auto f = t.find("from");
        from = (f != t.end() && f->is_string()) ? layer.stateIndex(f->get<std::string>()) : -1;
        if (from < 0) return fail(tPath + ".from", "names no state of the layer");
      }
      AnimatorTransition tr;
      if (!transition(t, tPath, layer, tr)) return false;
      if (any) {
        layer.anyState.push_back(std::move(tr));
      } else {
        // Appending keeps file order within each source state: A to B, B to C, A to C leaves A
        // with B first, then C. That order counts, as transitions are checked in sequence.
        layer.states[static_cast<std::size_t>(from)].transitions.push_back(std::move(tr));
      }
    }
    return true;
  }

  bool transition(const Json& t, const std::string& path, const AnimatorLayer& layer, AnimatorTransition& tr) {
    auto to = t.find("to");
    // All states of the layer are known by now, so a target may stand later in the file than its
    // source.
    tr.to = (to != t.end() && to->is_string()) ? layer.stateIndex(to->get<std::string>()) : -1;
    if (tr.to < 0) return fail(path + ".to", "names no state of the layer");
    // hasExitTime separates an exit time of 0 from none at all. Values above 1 are allowed: 2.5
    // means two and a half clip lengths.
    if (t.contains("exitTime")) {
      tr.hasExitTime = true;
      if (!number(t, "exitTime", path, tr.exitTime, true)) return false;
      if (tr.exitTime < 0.0f) return fail(path + ".exitTime", "must not be negative");
    }
    if (!flag(t, "canTransitionToSelf", path, tr.canTransitionToSelf)) return false;
    auto conds = t.find("conditions");
    if (conds != t.end() && !conds->is_array()) return fail(path + ".conditions", "must be a list");
    // An empty list adds nothing and counts as no conditions, so it passes only together with an
    // exit time.
    if (conds != t.end()) {
      for (std::size_t i = 0; i < conds->size(); ++i) {
        AnimatorCondition c;
        if (!condition((*conds)[i], at(path + ".conditions", i), c)) return false;
        tr.conditions.push_back(c);
      }
    }
    // Without either it would fire on every frame: always a mistake in the data.
    if (!tr.hasExitTime && tr.conditions.empty()) return fail(path, "needs conditions or an exit time");
    return true;
  }

  bool condition(const Json& c, const std::string& path, AnimatorCondition& out) {
    if (!c.is_object()) return fail(path, "must be {\"parameter\", \"mode\", \"threshold\"}");
    std::string name;
    if (!text(c, "parameter", path, name)) return false;
    out.parameter = out_->parameterIndex(name);
    if (out.parameter < 0) return fail(path + ".parameter", "names no parameter '" + name + "'");
    auto m = c.find("mode");
    // A missing mode means If, which suits bool and trigger parameters. For a float or int
    // parameter the omission is then refused by modeFits().
    const auto mode = m == c.end() ? std::optional<ConditionMode>(ConditionMode::If) : parseMode(*m);
    if (!mode) return fail(path + ".mode", "must be if, ifNot, greater, less, equals or notEqual");
    const AnimatorParameterType type = out_->parameters_[static_cast<std::size_t>(out.parameter)].type;
    if (!modeFits(*mode, type)) {
      return fail(path + ".mode",
                  "does not fit the " + std::string(parameterTypeName(type)) + " parameter '" + name + "'");
    }
    out.mode = *mode;
    // The four comparing modes require a threshold. If and IfNot can do without one, but a
    // threshold given there must still be a number.
    const bool needsThreshold = *mode != ConditionMode::If && *mode != ConditionMode::IfNot;
    return number(c, "threshold", path, out.threshold, needsThreshold);
  }

  std::shared_ptr<AnimatorController> out_ = std::make_shared<AnimatorController>();
  // Empty means no failure so far; fail() relies on this to keep the first message.
  std::string error_;
};

// Each call builds its own parser, so no state carries over between files.
Result<std::shared_ptr<const AnimatorController>> AnimatorController::parse(const Json& json, std::string file) {
  return ControllerParser(std::move(file)).run(json);
}

}  // namespace skirmish
