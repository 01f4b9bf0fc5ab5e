#pragma once
// Audio: sources that play named clips (one-shots, clips, loops) and a listener. Every cue
// is logged per world ({time, source object, clip, kind, volume}) so tests check what a
// player would hear; a clip library may map the names to sound files later.
//
// Set-up: `addAudio(world)` once per world (sources of a world without it play silently and
// unlogged), `registerAudioComponents(registry)` for scene files.

#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/audio_system.h"
