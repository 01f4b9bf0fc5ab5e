/*
 * Turns a clip and the seconds spent in a state into sampled values. Both sampleKeys() overloads
 * use segment() to pick a key and a blend, while rootPositionAt() wraps time itself because it
 * also needs the number of finished loops.
 */
#include "platform/animation/clip_sampling.h"

#include <algorithm>
#include <cmath>

namespace skirmish {

float clipTimeAt(const AnimationClip& clip, float stateTime) {
  if (!clip.loop) return std::min(stateTime, clip.length);
  return std::fmod(stateTime, clip.length);
}

namespace {
// Index of the last key at or before `time`, and the blend towards the next one.
template <class Key>
std::size_t segment(const std::vector<Key>& keys, float time, float& blend) {
  auto next = std::upper_bound(keys.begin(), keys.end(), time, [](float t, const Key& k) { return t < k.time; });
  blend = 0.0f;
  if (next == keys.begin()) return 0;
  const auto i = static_cast<std::size_t>(next - keys.begin()) - 1;
  // Keys at 1 and 3 sampled at 1.5 give blend 0.25. Past the last key blend stays 0, which keeps
  // callers from reading keys[i + 1].
  if (next != keys.end() && next->time > keys[i].time) blend = (time - keys[i].time) / (next->time - keys[i].time);
  return i;
}
}  // namespace

Vec3 sampleKeys(const std::vector<VectorKey>& keys, float time) {
  float blend = 0.0f;
  const std::size_t i = segment(keys, time, blend);
  if (blend <= 0.0f) return keys[i].value;
  return glm::mix(keys[i].value, keys[i + 1].value, blend);
}

Quat sampleKeys(const std::vector<RotationKey>& keys, float time) {
  float blend = 0.0f;
  const std::size_t i = segment(keys, time, blend);
  if (blend <= 0.0f) return keys[i].value;
  return glm::slerp(keys[i].value, keys[i + 1].value, blend);
}

Vec3 rootPositionAt(const AnimationClip& clip, float stateTime) {
  if (clip.rootMotion.empty()) return Vec3(0.0f);
  const Vec3 start = sampleKeys(clip.rootMotion, 0.0f);
  if (!clip.loop) return sampleKeys(clip.rootMotion, std::min(stateTime, clip.length)) - start;
  const float loops = std::floor(stateTime / clip.length);
  const Vec3 perLoop = sampleKeys(clip.rootMotion, clip.length) - start;
  // With length 2, x going from 1 to 4 and stateTime 5: two loops of 3, plus 2.5 sampled at 1 s,
  // minus the start 1, gives 7.5.
  return perLoop * loops + sampleKeys(clip.rootMotion, stateTime - loops * clip.length) - start;
}

}  // namespace skirmish
