#!/usr/bin/env python3
"""Writes assets/animators/**.json: hero third-person and first-person controllers, the
first-person walking bob, the match clock pulse and the base gate."""
import json, math, os, re, sys

OUT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "animators")
UPPER = ["Spine", "Spine1", "Spine2", "Neck", "Head", "LeftHand", "RightHand", "Weapon"]

def r(x):
    v = round(x, 3) + 0.0
    return int(v) if v == int(v) else v

def wave(length, amp, phase=0.0, steps=4, axis=0, base=(0, 0, 0)):
    """Keys [t, x, y, z] of a sine on one axis over one clip length (ends where it starts)."""
    keys = []
    for i in range(steps + 1):
        t = length * i / steps
        v = list(base)
        v[axis] = base[axis] + amp * math.sin(2 * math.pi * i / steps + phase)
        keys.append([r(t)] + [r(c) for c in v])
    return keys

def pulse(length, peak, at=0.3):
    """Out to `peak` (x, y, z) at `at` of the clip and back to zero."""
    return [[0, 0, 0, 0], [r(length * at)] + list(peak), [r(length), 0, 0, 0]]

def hold(value):
    return [[0] + list(value)]

def cond(p, mode=None, threshold=None):
    c = {"parameter": p}
    if mode: c["mode"] = mode
    if threshold is not None: c["threshold"] = threshold
    return c

def tr(frm, to, conds=None, exit=None, self_=False):
    t = {"from": frm, "to": to} if frm is not None else {"to": to}
    if exit is not None: t["exitTime"] = exit
    if conds: t["conditions"] = conds
    if self_: t["canTransitionToSelf"] = True
    return t

def ev(time, method): return {"time": r(time), "method": method}

# ---------------------------------------------------------------- third person

DANCE_LENGTHS = [4.0, 5.0, 3.5, 6.0, 4.5, 5.5, 8.0]

def dance_clip(i, length):
    beat = length / (4 + i)
    clip = {"length": length, "loop": False,
            "bones": {"Hips": {"position": wave(length, 0.06 + 0.01 * i, axis=1, steps=8)},
                      "Spine": {"rotation": wave(length, 10 + 2 * i, axis=2, steps=8)},
                      "Head": {"rotation": wave(length, 12, phase=i, axis=1, steps=8)},
                      "LeftHand": {"rotation": wave(length, 40 + 5 * i, axis=0, steps=8)},
                      "RightHand": {"rotation": wave(length, 40 + 5 * i, phase=math.pi, axis=0, steps=8)}},
            # The end of every dance ends the hero's dance (EndDance, for the hero's relay) and
            # resets the showcase model's pose (_DanceEnd, for the home screen's model).
            "events": [ev(length, "EndDance"), ev(length, "_DanceEnd")]}
    if i % 2 == 1:  # a step out and back: root motion that ends where it began
        clip["rootMotion"] = [[0, 0, 0, 0], [r(length / 2), 0, 0, 0.5], [r(length), 0, 0, 0]]
    del beat
    return clip

def tps(hero, weapons, fire_is_bool=False, shoot_x=None):
    """weapons: list of dicts {kind: 'projectile'|'zone'|'beam', length, at}; shoot_x: length
    of the per-shot clip for the single-shot heroes (their aim loop ends at the shot)."""
    params = [
        {"name": "X", "type": "float"}, {"name": "Y", "type": "float"}, {"name": "H", "type": "float"},
        {"name": "Shoot", "type": "bool"},
        {"name": "Fire", "type": "bool" if fire_is_bool else "trigger"},
        {"name": "Random", "type": "int"}, {"name": "Jump", "type": "bool"},
        {"name": "Reload", "type": "trigger"}, {"name": "Weapon", "type": "int"},
        {"name": "SwitchWeapon", "type": "trigger"}, {"name": "Dancing", "type": "bool"},
        {"name": "DanceId", "type": "int"}, {"name": "Dance", "type": "trigger"},
        {"name": "DeathType", "type": "int"}, {"name": "Death", "type": "trigger"},
        {"name": "Relive", "type": "trigger"}, {"name": "Deploy", "type": "trigger"}]
    if shoot_x: params.append({"name": "ShootX", "type": "trigger"})

    clips = {
        "Idle": {"length": 2.0, "loop": True, "bones": {
            "Spine": {"rotation": wave(2.0, 2, axis=0)},
            "Neck": {"rotation": wave(2.0, 1.5, phase=1.0, axis=1)},
            "RightHand": {"rotation": hold((-30, 0, 0))}, "Weapon": {"position": hold((0, 0, 0))}}},
        "Run": {"length": 0.7, "loop": True, "bones": {
            "Hips": {"position": wave(0.7, 0.05, axis=1, steps=8)},
            "Spine": {"rotation": hold((10, 0, 0))},
            "Spine1": {"rotation": wave(0.7, 4, axis=1)},
            "LeftHand": {"rotation": wave(0.7, 35, axis=0)},
            "RightHand": {"rotation": hold((-30, 0, 0))}}},
        "Back": {"length": 0.8, "loop": True, "bones": {
            "Hips": {"position": wave(0.8, 0.04, axis=1, steps=8)},
            "Spine": {"rotation": hold((-5, 0, 0))},
            "LeftHand": {"rotation": wave(0.8, 25, axis=0)}}},
        "StrafeLeft": {"length": 0.7, "loop": True, "bones": {
            "Hips": {"position": wave(0.7, 0.04, axis=1, steps=8)},
            "Spine": {"rotation": hold((0, 0, 6))}}},
        "StrafeRight": {"length": 0.7, "loop": True, "bones": {
            "Hips": {"position": wave(0.7, 0.04, axis=1, steps=8)},
            "Spine": {"rotation": hold((0, 0, -6))}}},
        "InAir": {"length": 0.5, "loop": True, "bones": {
            "Hips": {"rotation": hold((-8, 0, 0))},
            "LeftHand": {"rotation": hold((-60, 0, 0))}}},
        "Death0": {"length": 1.2, "bones": {
            "Hips": {"position": [[0, 0, 0, 0], [1.2, 0, -0.9, -0.3]], "rotation": [[0, 0, 0, 0], [1.2, -85, 0, 0]]}}},
        "Death1": {"length": 0.9, "bones": {
            "Hips": {"position": [[0, 0, 0, 0], [0.3, 0, 0.4, -0.6], [0.9, 0, -0.9, -1.2]],
                     "rotation": [[0, 0, 0, 0], [0.9, -100, 0, 20]]}}},
        "Relive": {"length": 0.6, "bones": {
            "Hips": {"position": [[0, 0, -0.9, 0], [0.6, 0, 0, 0]]}}},
        "Deploy": {"length": 2.0, "bones": {
            "Spine": {"rotation": [[0, 0, 0, 0], [1.0, 45, 0, 0], [2.0, 45, 0, 0]]},
            "RightHand": {"rotation": [[0, 0, 0, 0], [1.0, -70, 0, 0], [2.0, -70, 0, 0]]}}},
        "Switch": {"length": 0.4, "bones": {
            "RightHand": {"rotation": pulse(0.4, (-70, 0, 0), 0.5)},
            "Weapon": {"position": pulse(0.4, (0, -0.2, 0), 0.5)}}},
        "Reload": {"length": 1.0, "bones": {
            "LeftHand": {"rotation": pulse(1.0, (-50, 20, 0), 0.5)},
            "Weapon": {"rotation": pulse(1.0, (0, 0, 35), 0.5)}}},
        # Dead: whatever hit zone a swing left open is closed.
        "Off": {"length": 1.0, "events": [ev(0, "FinishFire")]},
    }
    for i, length in enumerate(DANCE_LENGTHS):
        clips["Dance%d" % i] = dance_clip(i, length)
    clips["DanceAny"] = dance_clip(7, 4.0)

    upper_states = [{"name": "Empty"}, {"name": "Off", "clip": "Off"},
                    {"name": "Switch", "clip": "Switch"}]
    upper_any = [tr(None, "Off", [cond("Death")]),
                 tr(None, "Empty", [cond("Dance")]),
                 tr(None, "Switch", [cond("SwitchWeapon")])]
    upper = []
    if any(w.get("reload") for w in weapons):
        upper_states.append({"name": "Reload", "clip": "Reload"})
        upper_any.append(tr(None, "Reload", [cond("Reload")]))
        upper.append(tr("Reload", "Empty", exit=1))
    if shoot_x:
        clips["ShootX"] = {"length": shoot_x, "bones": {
            "Weapon": {"position": pulse(shoot_x, (0, 0.05, -0.15), 0.2)},
            "RightHand": {"rotation": pulse(shoot_x, (-15, 0, 0), 0.2)}},
            "events": [ev(shoot_x, "FinishFire")]}
        upper_states.append({"name": "ShootX", "clip": "ShootX"})
        upper_any.append(tr(None, "ShootX", [cond("ShootX")], self_=True))
        upper.append(tr("ShootX", "Empty", exit=1))

    for slot, w in enumerate(weapons):
        length, at = w["length"], w["at"]
        start, finish = {"projectile": ("Fire", "FinishFire"), "zone": ("FireTypeActive", "FinishFireTypeActive"),
                         "beam": (None, None)}[w["kind"]]
        events = []
        if start: events.append(ev(at, start))
        # A continuous zone (flame) stays open over the passes; swings close at each end.
        if finish and not w.get("continuous") and not shoot_x: events.append(ev(length, finish))
        swing = w["kind"] == "zone" and not w.get("continuous")
        clips["Attack%d" % slot] = {"length": length, "loop": True, "bones": {
            # The torso turns into the shot over three bones; the head keeps looking ahead.
            "Spine": {"rotation": hold((0, 6, 0))}, "Spine1": {"rotation": hold((0, 5, 0))},
            "Spine2": {"rotation": hold((0, 4, 0))}, "Head": {"rotation": hold((0, -15, 0))},
            "RightHand": {"rotation": pulse(length, (-80, 0, 0) if swing else (-95, 0, 0), 0.3)
                          if swing else hold((-90, 0, 0))},
            "Weapon": {"position": pulse(length, (0, 0, -0.06), 0.3)}}, "events": events}
        clips["AttackEnd%d" % slot] = {"length": 0.15, "bones": {"RightHand": {"rotation": [[0, -90, 0, 0], [0.15, -30, 0, 0]]}},
                                       "events": [ev(0, finish)] if finish else []}
        clips["FireVisual%d" % slot] = {"length": min(0.4, length * 2), "loop": fire_is_bool, "bones": {
            "Weapon": {"position": pulse(min(0.4, length * 2), (0, 0, -0.08), 0.3)},
            "RightHand": {"rotation": hold((-90, 0, 0))}}}
        a, e, v = "Attack%d" % slot, "AttackEnd%d" % slot, "FireVisual%d" % slot
        upper_states += [{"name": a, "clip": a}, {"name": e, "clip": e}, {"name": v, "clip": v}]
        # A swing, once started, lands before a release ends it: the copy's clip decides its
        # hits, so a quick tap must still reach the zone's opening.
        release = tr(a, e, [cond("Shoot", "ifNot")], exit=r(min(1.0, at / length + 0.01)) if swing else None)
        upper += [tr("Empty", a, [cond("Shoot"), cond("Weapon", "equals", slot)]),
                  release,
                  tr(e, "Empty", exit=1)]
        if fire_is_bool:
            # The local player's own body in third-person view (no events: Fire() already shot).
            upper += [tr("Empty", v, [cond("Fire"), cond("Weapon", "equals", slot)]), tr(v, "Empty", [cond("Fire", "ifNot")])]
        else:
            upper += [tr("Empty", v, [cond("Fire"), cond("Weapon", "equals", slot)]), tr(v, "Empty", exit=1)]
    upper.append(tr("Off", "Empty", [cond("Relive")]))
    upper.append(tr("Switch", "Empty", exit=1))

    locomotion = ["Idle", "Run", "Back", "StrafeLeft", "StrafeRight"]
    base_states = [{"name": s, "clip": s} for s in locomotion + ["InAir", "Death0", "Death1", "Relive", "Deploy"]]
    base_states += [{"name": "Dance%d" % i, "clip": "Dance%d" % i} for i in range(len(DANCE_LENGTHS))]
    base_states.append({"name": "DanceAny", "clip": "DanceAny"})
    base_any = [tr(None, "Death0", [cond("Death"), cond("DeathType", "equals", 0)]),
                tr(None, "Death1", [cond("Death"), cond("DeathType", "notEqual", 0)]),
                tr(None, "Deploy", [cond("Deploy")])]
    base_any += [tr(None, "Dance%d" % i, [cond("Dance"), cond("DanceId", "equals", i)], self_=True)
                 for i in range(len(DANCE_LENGTHS))]
    base_any += [tr(None, "DanceAny", [cond("Dance"), cond("DanceId", "greater", len(DANCE_LENGTHS) - 1)], self_=True),
                 tr(None, "DanceAny", [cond("Dance"), cond("DanceId", "less", 0)], self_=True)]
    base = [tr("Idle", "Run", [cond("Y", "greater", 0.1)]), tr("Idle", "Back", [cond("Y", "less", -0.1)]),
            tr("Idle", "StrafeRight", [cond("X", "greater", 0.1)]), tr("Idle", "StrafeLeft", [cond("X", "less", -0.1)]),
            tr("Run", "Idle", [cond("Y", "less", 0.1)]), tr("Back", "Idle", [cond("Y", "greater", -0.1)]),
            tr("StrafeRight", "Idle", [cond("X", "less", 0.1)]), tr("StrafeLeft", "Idle", [cond("X", "greater", -0.1)])]
    base += [tr(s, "InAir", [cond("Jump")]) for s in locomotion]
    base += [tr("InAir", "Idle", [cond("Jump", "ifNot")]),
             tr("Death0", "Relive", [cond("Relive")]), tr("Death1", "Relive", [cond("Relive")]),
             tr("Relive", "Idle", exit=1)]
    for d in ["Dance%d" % i for i in range(len(DANCE_LENGTHS))] + ["DanceAny"]:
        base += [tr(d, "Idle", exit=1), tr(d, "Idle", [cond("Dancing", "ifNot")])]

    return {"parameters": params, "clips": clips, "layers": [
        {"name": "Base", "defaultState": "Idle", "states": base_states, "anyState": base_any, "transitions": base},
        {"name": "UpperBody", "mask": UPPER, "defaultState": "Empty", "states": upper_states,
         "anyState": upper_any, "transitions": upper}]}

# ---------------------------------------------------------------- first person

def fps(kind, shot=0.3, variants=0, reload=False):
    """kind: 'trigger' (one shot per Fire), 'hold' (Fire is a bool), 'melee' (Random picks a
    swing), 'none' (the weapon sets no fire parameter)."""
    params = [{"name": "X", "type": "float"}, {"name": "Y", "type": "float"}, {"name": "Jump", "type": "bool"},
              {"name": "DeathType", "type": "int"}, {"name": "Death", "type": "trigger"},
              {"name": "Relive", "type": "trigger"}]
    if kind in ("trigger", "melee"): params.append({"name": "Fire", "type": "trigger"})
    if kind == "hold": params.append({"name": "Fire", "type": "bool"})
    if kind == "melee" and variants > 1: params.append({"name": "Random", "type": "int"})
    if reload: params.append({"name": "Reload", "type": "trigger"})
    clips = {
        "Idle": {"length": 2.0, "loop": True, "bones": {"RightHand": {"position": wave(2.0, 0.004, axis=1)},
                                                        "Weapon": {"rotation": wave(2.0, 0.6, axis=0)}}},
        "InAir": {"length": 0.5, "loop": True, "bones": {"RightHand": {"position": hold((0, -0.03, 0))}}},
        "Dead": {"length": 0.5, "bones": {"RightHand": {"position": [[0, 0, 0, 0], [0.5, 0, -0.6, 0]]}}},
    }
    states = [{"name": "Idle", "clip": "Idle"}, {"name": "InAir", "clip": "InAir"}, {"name": "Dead", "clip": "Dead"}]
    trans = [tr("Idle", "InAir", [cond("Jump")]), tr("InAir", "Idle", [cond("Jump", "ifNot")]),
             tr("Dead", "Idle", [cond("Relive")])]
    ready = ["Idle", "InAir"]  # where a shot or a reload may start
    if kind == "trigger":
        clips["Fire"] = {"length": shot, "bones": {"Weapon": {"position": pulse(shot, (0, 0.01, -0.08), 0.2),
                                                              "rotation": pulse(shot, (-8, 0, 0), 0.2)}}}
        states.append({"name": "Fire", "clip": "Fire"})
        trans += [tr(s, "Fire", [cond("Fire")]) for s in ready + ["Fire"]]
        trans.append(tr("Fire", "Idle", exit=1))
        ready.append("Fire")
    elif kind == "hold":
        clips["FireHold"] = {"length": shot, "loop": True, "bones": {
            "Weapon": {"position": wave(shot, 0.01, axis=2), "rotation": wave(shot, 40, axis=2)}}}
        states.append({"name": "FireHold", "clip": "FireHold"})
        trans += [tr(s, "FireHold", [cond("Fire")]) for s in ready]
        trans.append(tr("FireHold", "Idle", [cond("Fire", "ifNot")]))
        ready.append("FireHold")
    elif kind == "melee":
        names = ["Swing%d" % k for k in range(max(1, variants))]
        for k, n in enumerate(names):
            side = 1 if k % 2 == 0 else -1
            clips[n] = {"length": shot, "bones": {
                "RightHand" if side > 0 else "LeftHand": {"position": pulse(shot, (0, 0.02, 0.25), 0.35)},
                "Weapon": {"rotation": pulse(shot, (-40, 25 * side, 0), 0.35)}}}
            states.append({"name": n, "clip": n})
            conds = [cond("Fire")] + ([cond("Random", "equals", k)] if variants > 1 else [])
            trans += [tr(s, n, conds) for s in ready + names]
            trans.append(tr(n, "Idle", exit=1))
        ready += names
    if reload:
        clips["Reload"] = {"length": 1.0, "bones": {"LeftHand": {"position": pulse(1.0, (0.05, -0.1, 0), 0.5)},
                                                    "Weapon": {"rotation": pulse(1.0, (20, 0, 30), 0.5)}}}
        states.append({"name": "Reload", "clip": "Reload"})
        trans += [tr(s, "Reload", [cond("Reload")]) for s in ready]
        trans.append(tr("Reload", "Idle", exit=1))
    return {"parameters": params, "clips": clips,
            "layers": [{"name": "Base", "defaultState": "Idle", "states": states,
                        "anyState": [tr(None, "Dead", [cond("Death")])], "transitions": trans}]}

# ---------------------------------------------------------------- heroes

P = lambda length, at, **kw: dict(kind="projectile", length=length, at=at, **kw)
Z = lambda length, at, **kw: dict(kind="zone", length=length, at=at, **kw)

HEROES = {
    "Scout":    dict(tps=tps("Scout", [P(0.35, 0.05, reload=True), Z(0.5, 0.15)]),
                     fps=[fps("trigger", 0.25, reload=True), fps("melee", 0.4, variants=2)]),
    "Soldier":  dict(tps=tps("Soldier", [P(0.8, 0.15, reload=True)]), fps=[fps("trigger", 0.5, reload=True)]),
    "Pyro":     dict(tps=tps("Pyro", [Z(0.5, 0.0, continuous=True)]), fps=[fps("none")]),
    "Demoman":  dict(tps=tps("Demoman", [P(0.9, 0.6, reload=True)], shoot_x=0.3), fps=[fps("trigger", 0.5, reload=True)]),
    "Heavy":    dict(tps=tps("Heavy", [P(0.1, 0.05), Z(0.5, 0.15)], fire_is_bool=True),
                     fps=[fps("hold", 0.2), fps("melee", 0.4, variants=3)]),
    "Engineer": dict(tps=tps("Engineer", [Z(0.6, 0.2), P(0.4, 0.05, reload=True)]),
                     fps=[fps("melee", 0.5, variants=1), fps("trigger", 0.3, reload=True)]),
    "Medic":    dict(tps=tps("Medic", [dict(kind="beam", length=1.0, at=0), P(0.3, 0.05, reload=True)], fire_is_bool=True),
                     fps=[fps("hold", 1.0), fps("hold", 0.3, reload=True)]),
    "Sniper":   dict(tps=tps("Sniper", [P(1.5, 1.2)], shoot_x=0.4), fps=[fps("trigger", 0.6)]),
    "Spy":      dict(tps=tps("Spy", [Z(0.5, 0.15), P(0.6, 0.1, reload=True)]),
                     fps=[fps("melee", 0.35, variants=2), fps("trigger", 0.4, reload=True)]),
}

# The sentry's gun: while "Shoot" is set, each pass of the firing clip makes one shot
# (the event calls the sentry controller's `_Shoot`); "Death" droops the gun.
SENTRY_SHOT = 0.2
ENGINEER_TURRET_GUN = {
    "parameters": [{"name": "Shoot", "type": "bool"}, {"name": "Death", "type": "trigger"}],
    "clips": {"Fire": {"length": SENTRY_SHOT, "loop": True,
                       "bones": {"Barrel": {"position": pulse(SENTRY_SHOT, (0, 0, -0.08), 0.25)}},
                       "events": [ev(SENTRY_SHOT * 0.25, "_Shoot")]},
              "Dead": {"length": 0.6, "bones": {"Gun": {"rotation": [[0, 0, 0, 0], [0.6, 35, 0, 0]]}}}},
    "layers": [{"name": "Base", "defaultState": "Idle",
                "states": [{"name": "Idle"}, {"name": "Fire", "clip": "Fire"}, {"name": "Dead", "clip": "Dead"}],
                "anyState": [tr(None, "Dead", [cond("Death")])],
                "transitions": [tr("Idle", "Fire", [cond("Shoot")]), tr("Fire", "Idle", [cond("Shoot", "ifNot")])]}]}

VIEW_V = {"parameters": [{"name": "V", "type": "float"}],
          "clips": {"Bob": {"length": 0.6, "loop": True, "bones": {"": {"position": [
              [0, 0, 0, 0], [0.15, 0.02, -0.03, 0], [0.3, 0, 0, 0], [0.45, -0.02, -0.03, 0], [0.6, 0, 0, 0]]}}}},
          "layers": [{"name": "Base", "states": [{"name": "Still"}, {"name": "Walk", "clip": "Bob"}],
                      "transitions": [tr("Still", "Walk", [cond("V", "greater", 0.1)]),
                                      tr("Walk", "Still", [cond("V", "less", 0.1)])]}]}

TIME_ACTION = {"parameters": [{"name": "Action", "type": "trigger"}],
               "clips": {"Pulse": {"length": 0.5, "bones": {"": {"scale": [[0, 1, 1, 1], [0.15, 1.4, 1.4, 1], [0.5, 1, 1, 1]]}}}},
               "layers": [{"name": "Base", "states": [{"name": "Idle"}, {"name": "Pulse", "clip": "Pulse"}],
                           "anyState": [tr(None, "Pulse", [cond("Action")], self_=True)],
                           "transitions": [tr("Pulse", "Idle", exit=1)]}]}

GATE_OPEN = {"parameters": [{"name": "Open", "type": "trigger"}],
             "clips": {"Opening": {"length": 1.5, "bones": {"": {"position": [[0, 0, 0, 0], [1.5, 0, 4, 0]]}}},
                       "Opened": {"length": 1.0, "loop": True, "bones": {"": {"position": [[0, 0, 4, 0]]}}}},
             "layers": [{"name": "Base", "states": [{"name": "Closed"}, {"name": "Opening", "clip": "Opening"},
                                                    {"name": "Open", "clip": "Opened"}],
                         "transitions": [tr("Closed", "Opening", [cond("Open")]), tr("Opening", "Open", exit=1)]}]}

# A short jolt of the camera holder around its rest place (the scenes' CameraShake).
CAMERA_SHAKE = {"parameters": [{"name": "CameraShakeTrigger", "type": "trigger"}],
                "clips": {"Shake": {"length": 0.3, "bones": {"": {"position": [
                    [0, 0, 0, 0], [0.05, 0.08, -0.05, 0], [0.1, -0.06, 0.04, 0], [0.15, 0.05, 0.03, 0],
                    [0.2, -0.03, -0.02, 0], [0.3, 0, 0, 0]]}}}},
                "layers": [{"name": "Base", "states": [{"name": "Idle"}, {"name": "Shake", "clip": "Shake"}],
                            "anyState": [tr(None, "Shake", [cond("CameraShakeTrigger")], self_=True)],
                            "transitions": [tr("Shake", "Idle", exit=1)]}]}

def flat(v):
    """Numbers, lists of numbers and lists of such lists stay on one line."""
    if isinstance(v, (int, float, str, bool)): return True
    if isinstance(v, list): return all(isinstance(x, (int, float)) or (isinstance(x, list) and flat(x)) for x in v)
    if isinstance(v, dict): return all(isinstance(x, (int, float, str, bool)) or (isinstance(x, list) and flat(x)) for x in v.values()) and len(v) <= 4
    return False

def fmt(v, indent=0):
    pad = "  " * (indent + 1)
    if flat(v) or len(json.dumps(v)) <= 110: return json.dumps(v)
    if isinstance(v, list):
        return "[\n" + ",\n".join(pad + fmt(x, indent + 1) for x in v) + "\n" + "  " * indent + "]"
    return "{\n" + ",\n".join(pad + json.dumps(k) + ": " + fmt(x, indent + 1) for k, x in v.items()) + "\n" + "  " * indent + "}"

def dump(path, data):
    full = os.path.join(OUT, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "w") as f:
        f.write(fmt(data) + "\n")

for hero, d in HEROES.items():
    dump("heroes/%s_TPS.json" % hero, d["tps"])
    for i, f in enumerate(d["fps"]):
        dump("heroes/%s_FPS%d.json" % (hero, i), f)
dump("heroes/View_V.json", VIEW_V)
dump("heroes/EngineerTurret_Gun.json", ENGINEER_TURRET_GUN)
dump("ui/TimeAction.json", TIME_ACTION)
dump("props/CameraShake.json", CAMERA_SHAKE)
dump("props/GateOpen.json", GATE_OPEN)
