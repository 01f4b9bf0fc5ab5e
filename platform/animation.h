#pragma once
// Animation: data-driven state machines per object ("Animator" components), posing bone
// objects from clip keys and firing animation events at clip times.
//
// Set-up: `addAnimation(world)` once per world, `registerAnimationComponents(registry)` so
// scene files may use {"type": "Animator", "controller": "animators/<path>.json",
// "applyRootMotion": false, "enabled": true}. Game code then sets parameters
// (`setFloat`, `setInteger`, `setBool`, `setTrigger`) and reads `currentStateName` and
// `normalizedTime`; see platform/animation/animator.h for every call.
//
// Controller file format (JSON under assets/animators/):
//   {
//     "parameters": [{"name": "Y", "type": "float", "default": 0},   // float, int, bool, trigger
//                    {"name": "Fire", "type": "trigger"}],
//     "clips": {
//       "Run": {"length": 0.8, "loop": true,                        // seconds; length > 0
//               "bones": {"Spine": {"rotation": [[0, 0, 0, 0], [0.4, 8, 0, 0], [0.8, 0, 0, 0]],
//                                   "position": [[0, 0, 0, 0], [0.4, 0, 0.05, 0]]},
//                         "": {"scale": [[0, 1, 1, 1]]}},
//               "events": [{"time": 0.1, "method": "Fire"}],
//               "rootMotion": [[0, 0, 0, 0], [0.8, 0, 0, 1.2]]}},
//     "layers": [{
//       "name": "Base", "weight": 1, "mask": ["Spine", "Head"],      // mask optional: all bones
//       "defaultState": "Idle",                                       // optional: the first state
//       "states": [{"name": "Idle", "clip": "Idle", "speed": 1},       // clip optional
//                  {"name": "Run", "clip": "Run"}],
//       "anyState": [{"to": "Death", "conditions": [{"parameter": "Death"}]}],
//       "transitions": [{"from": "Idle", "to": "Run", "exitTime": 0.5,  // exitTime optional
//                        "conditions": [{"parameter": "Y", "mode": "greater", "threshold": 0.1}]}]}]
//   }
// Keys are [time, x, y, z], in time order, linear between keys. A bone is found by object
// name below the animator's object (depth first); "" is the animator's object itself. Keys
// are relative to the bone's rest pose (its local pose when first bound): positions are
// added, rotations are euler degrees applied after the rest rotation, scales multiply. Only
// channels some clip keys are driven; they are reset to the rest pose each frame, so late
// calls (an aim solver, a bone follower) change the pose of one frame only.
// Condition modes: "if" (bool true or trigger set; the default), "ifNot" (bool), "greater"
// and "less" (float, int), "equals" and "notEqual" (int). All conditions of a transition
// must hold; any-state transitions are checked first, then the current state's in order; an
// any-state transition does not re-enter the current state unless "canTransitionToSelf".
// An exit time is in normalized time of the source state (1 = one clip length; loops count
// on: 2 is the end of the second pass); the transition happens at that point of the frame,
// and only the events before it fire in the old state. A transition needs conditions, an
// exit time or both. A state without a clip lasts 1 s and poses nothing. Events fire once
// per pass of their time, also when one long frame passes it several times, in time order;
// an event at a state's start time fires when the state is entered. Root motion (layer 0
// only, when "applyRootMotion" is on) moves the animator's object by the change of the
// clip's root position, in the object's own axes.
// A malformed file is a load error naming the file and the field.

#include "platform/animation/animation_system.h"
#include "platform/animation/animator.h"
#include "platform/animation/animator_controller.h"
