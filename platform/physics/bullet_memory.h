#pragma once
// Bullet's heap: every allocation of the physics library (shapes, collision algorithms,
// manifolds, their arrays) goes through it. Freed blocks of up to 4 KiB are kept by size
// and handed out again, so a running match reuses what earlier steps freed instead of
// calling the C allocator every step. Installed once, before the first physics scene.
// Internal to the physics layer.

namespace skirmish::detail {

void useBulletMemory();

}  // namespace skirmish::detail
