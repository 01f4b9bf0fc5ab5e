#pragma once
// What rockets and grenades share about their blasts.

namespace skirmish {

// Seconds a blast zone hurts: each damage receiver that enters it in that time, once.
inline constexpr float kBlastSeconds = 0.75f;

}  // namespace skirmish
