#!/usr/bin/env python3
"""Writes the five arena scenes (assets/scenes/Arena*.json).

Every arena is point-symmetric about its centre: whatever team 0 gets at (x, z), team 1
gets at (-x, -z) turned half a circle, so neither side has the better ground. Team 0's
base is at -Z, team 1's at +Z. Units: a hero is 2 tall and jumps about 5 (10 with the
Scout's air jump), so base and outer walls are 12 and 16 tall, and anything up to 3 tall
is a height worth a jump.

Before writing, each layout is checked on a floor grid: every spawn, bot spawn and patrol
point stands clear of solid geometry, every patrol point is reached from both bases once
the gates are open, and a closed gate shuts its base. The engine's navigation tests check
the same on the real mesh; this catches a bad edit before a build.

Run from anywhere: python3 assets/tools/make_arenas.py
"""

import json
import math
import re
import sys
from collections import deque
from pathlib import Path

SCENES = Path(__file__).resolve().parent.parent / "scenes"
TEMPLATES = SCENES.parent / "templates"

# Object layers (assets/physics/layers.json names them).
LAYER_GROUND = 9  # static level geometry: floors, walls, cover, ramps; the navigation input
LAYER_GATE = 10   # base gates: solid for heroes, kept out of the mesh build (they open)

WALL_HEIGHT = 16.0       # outer walls: no jump clears them
BASE_WALL_HEIGHT = 12.0  # base walls: no double jump clears them
GATE_WIDTH = 4.0
GATE_HEIGHT = 5.0
AGENT_RADIUS = 0.4

NAV_SURFACE = {
    "type": "NavMeshSurface",
    "agentRadius": AGENT_RADIUS,
    "agentHeight": 2.0,
    "agentMaxClimb": 0.4,
    "agentMaxSlope": 45.0,
    "cellSize": 0.2,
    "cellHeight": 0.1,
    "walkableLayers": [LAYER_GROUND],
}


def r3(v):
    return [round(float(c), 3) + 0.0 for c in v]  # + 0.0 turns -0.0 into 0.0


def mirror(pos):
    """Team 1's place for team 0's: the point reflected through the arena's centre."""
    return [-pos[0], pos[1], -pos[2]]


class Solid:
    """A static box of the level, in the scene and in the layout check."""

    def __init__(self, name, center, size, rotation=(0.0, 0.0, 0.0), layer=LAYER_GROUND):
        self.name = name
        self.center = list(center)
        self.size = list(size)
        self.rotation = list(rotation)
        self.layer = layer

    def mirrored(self, name):
        rot = [self.rotation[0], (self.rotation[1] + 180.0) % 360.0, self.rotation[2]]
        return Solid(name, mirror(self.center), self.size, rot, self.layer)

    def node(self):
        o = {"name": self.name, "layer": self.layer, "position": r3(self.center)}
        if any(abs(a) > 1e-9 for a in self.rotation):
            o["rotation"] = r3(self.rotation)
        o["components"] = [{"type": "BoxCollider", "size": r3(self.size)}]
        return o

    def corners(self):
        """World corners, with the engine's euler order (roll, then pitch, then yaw)."""
        pitch, yaw, roll = (math.radians(a) for a in self.rotation)
        out = []
        for sx in (-0.5, 0.5):
            for sy in (-0.5, 0.5):
                for sz in (-0.5, 0.5):
                    x, y, z = sx * self.size[0], sy * self.size[1], sz * self.size[2]
                    x, y = x * math.cos(roll) - y * math.sin(roll), x * math.sin(roll) + y * math.cos(roll)
                    y, z = y * math.cos(pitch) - z * math.sin(pitch), y * math.sin(pitch) + z * math.cos(pitch)
                    x, z = x * math.cos(yaw) + z * math.sin(yaw), -x * math.sin(yaw) + z * math.cos(yaw)
                    out.append((x + self.center[0], y + self.center[1], z + self.center[2]))
        return out

    def bounds(self):
        c = self.corners()
        lo = [min(p[i] for p in c) for i in range(3)]
        hi = [max(p[i] for p in c) for i in range(3)]
        return lo, hi


def ramp(name, foot, top_y, length, width, yaw=0.0, thickness=0.5):
    """A ramp whose walking surface rises from `foot` (on the floor) by `top_y` over
    `length` units of ground along the yaw's forward axis."""
    angle = math.atan2(top_y, length)
    fwd = (math.sin(math.radians(yaw)), 0.0, math.cos(math.radians(yaw)))
    mid = [foot[0] + fwd[0] * length / 2, foot[1] + top_y / 2, foot[2] + fwd[2] * length / 2]
    # The box's centre sits half its thickness below the surface, along its own up axis.
    up = (-math.sin(angle) * fwd[0], math.cos(angle), -math.sin(angle) * fwd[2])
    center = [mid[i] - thickness / 2 * up[i] for i in range(3)]
    return Solid(name, center, [width, thickness, math.hypot(length, top_y)], (-math.degrees(angle), yaw, 0.0))


def block(name, x0, x1, z0, z1, height, y0=0.0):
    """An axis-aligned box standing on y0, spanning x0..x1 and z0..z1."""
    return Solid(name, [(x0 + x1) / 2, y0 + height / 2, (z0 + z1) / 2], [abs(x1 - x0), height, abs(z1 - z0)])


class Arena:
    def __init__(self, name, half_width, half_length):
        self.name = name
        self.w = half_width
        self.l = half_length
        self.groups = {}  # group name -> list of Solid
        self.gates = []
        self.spawns = [[], []]
        self.ai_spawns = [[], []]
        self.path_points = []
        self.medkits = []
        self.cams = []
        self.reserved = []  # (label, x0, x1, z0, z1): kept clear for the mode's pieces
        self.mode_objects = []  # scene objects of the mode's own
        self.hud_widgets = []   # HUD widgets of the mode's own
        self.clear_around = []  # (point, radius): walkable floor all round, reached from both bases

    def add(self, group, solid):
        self.groups.setdefault(group, []).append(solid)

    def add_pair(self, group, solid):
        """A solid on team 0's side and its mirror on team 1's."""
        base = solid.name
        n = sum(1 for s in self.groups.get(group, []) if re.fullmatch(re.escape(base) + r"\d+", s.name))
        solid.name = f"{base}{n}"
        self.add(group, solid)
        self.add(group, solid.mirrored(f"{base}{n + 1}"))

    def solids(self):
        return [s for g in self.groups.values() for s in g]

    # --- the shared pieces

    def shell(self):
        w, l = self.w, self.l
        self.add("Ground", Solid("Floor", [0, -0.5, 0], [2 * w + 2, 1, 2 * l + 2]))
        h = WALL_HEIGHT
        self.add("Walls", Solid("WallSouth", [0, h / 2, -l - 0.5], [2 * w + 2, h, 1]))
        self.add("Walls", Solid("WallNorth", [0, h / 2, l + 0.5], [2 * w + 2, h, 1]))
        self.add("Walls", Solid("WallWest", [-w - 0.5, h / 2, 0], [1, h, 2 * l]))
        self.add("Walls", Solid("WallEast", [w + 0.5, h / 2, 0], [1, h, 2 * l]))

    def team_bases(self, half_width, depth, gated, doorway=GATE_WIDTH, bot_places=(5, 5)):
        """A walled base at each end: its back is the outer wall, its one way out a doorway
        in the front wall, shut by a gate when `gated`. Spawn rows inside."""
        for team in (0, 1):
            sign = -1 if team == 0 else 1
            group = f"Base{team}"
            back = sign * self.l
            front = back - sign * depth  # the front wall's inner face
            fz = front - sign * 0.5      # the front wall's centre line
            h = BASE_WALL_HEIGHT
            for side, x in (("West", -half_width - 0.5), ("East", half_width + 0.5)):
                self.add(group, Solid(f"WallSide{side}", [x, h / 2, (back + front) / 2], [1, h, depth]))
            seg = half_width + 1 - doorway / 2
            self.add(group, Solid("WallFrontWest", [-(doorway / 2 + seg / 2), h / 2, fz], [seg, h, 1]))
            self.add(group, Solid("WallFrontEast", [doorway / 2 + seg / 2, h / 2, fz], [seg, h, 1]))
            if gated:
                lintel = h - GATE_HEIGHT
                self.add(group, Solid("Lintel", [0, GATE_HEIGHT + lintel / 2, fz], [doorway, lintel, 1]))
                self.gates.append([0.0, GATE_HEIGHT / 2, fz])
            rot = 0.0 if team == 0 else 180.0
            for i in range(5):
                self.spawns[team].append(([-6.0 + 3.0 * i, 0.1, back - sign * 4.0], rot))
            n = bot_places[team]
            for i in range(n):
                x = -1.5 * (n - 1) + 3.0 * i
                self.ai_spawns[team].append(([x, 0.1, back - sign * 8.0], rot))
            self.medkits.append([half_width - 2.0, 0.5, back - sign * (depth - 3.0)])

    def overview_cams(self, height=22.0):
        """Fixed cameras high in the four corners, each looking at the centre."""
        for sx, sz in ((-1, -1), (1, 1), (1, -1), (-1, 1)):
            pos = [sx * (self.w - 3), height, sz * (self.l - 3)]
            self.cams.append((pos, look_at(pos, [0, 0, 0])))

    # --- the file

    def scene(self):
        level = {"name": "Level", "components": [dict(NAV_SURFACE)], "children": []}
        for group, solids in self.groups.items():
            level["children"].append({"name": group, "children": [s.node() for s in solids]})
        objects = [level]
        if self.gates:
            objects.append({"name": "Gates", "children": [gate_node(f"Gate{t}", t, p) for t, p in enumerate(self.gates)]})
        objects.append({
            "name": "KillZone", "tag": "KillZone", "position": [0, -25, 0],
            "components": [{"type": "BoxCollider", "size": r3([2 * self.w + 80, 4, 2 * self.l + 80]), "isTrigger": True},
                           {"type": "CheckDeath"}],
        })
        for team in (0, 1):
            objects.append(points(f"SpawnTeam{team}", "P", self.spawns[team]))
        for team in (0, 1):
            objects.append(points(f"AISpawnTeam{team}", "P", self.ai_spawns[team]))
        objects.append(points("PathPoints", "Point", [(p, 0.0) for p in self.path_points]))
        objects.append({"name": "Medkits", "children": [
            {"name": f"Medkit{i}", "template": "Items/Medkit", "tag": "Medkit", "position": r3(p)}
            for i, p in enumerate(self.medkits)]})
        cams = []
        for i, (pos, rot) in enumerate(self.cams):
            cams.append({"name": f"Cam{i}", "tag": "MainCamera", "active": i == 0, "position": r3(pos), "rotation": r3(rot),
                         "components": [dict(CAMERA)]})
        objects.append({"name": "Cams", "active": False, "children": cams})
        first_pos, first_rot = self.cams[0]
        # The first-person camera shows the arena from above until it is mounted on the hero.
        objects.append({"name": "CamFPS", "tag": "MainCamera", "position": r3(first_pos), "rotation": r3(first_rot),
                        "components": [dict(CAMERA), *camera_shake("CamFPS")]})
        objects.append(camera_rig())
        objects.append({"name": "AudioListener", "components": [{"type": "AudioListener"}]})
        objects.append(hud(self.hud_widgets))
        objects += self.mode_objects
        objects.append(match_controller(self))
        return {"name": self.name, "objects": objects}


def look_at(pos, target):
    d = [target[i] - pos[i] for i in range(3)]
    yaw = math.degrees(math.atan2(d[0], d[2]))
    pitch = math.degrees(math.atan2(-d[1], math.hypot(d[0], d[2])))
    return [pitch, yaw, 0.0]


def points(parent, prefix, places):
    children = []
    for i, (pos, yaw) in enumerate(places):
        o = {"name": f"{prefix}{i}", "position": r3(pos)}
        if yaw:
            o["rotation"] = [0, yaw, 0]
        children.append(o)
    return {"name": parent, "children": children}


def gate_node(name, team, pos):
    return {
        "name": name, "layer": LAYER_GATE, "position": r3(pos),
        "components": [
            {"type": "HomeConrtoller", "team": team, "animator": [f"Gates/{name}"]},
            {"type": "BoxCollider", "size": [GATE_WIDTH, GATE_HEIGHT, 0.6]},
            # Wider and deeper than the doorway so the carve cuts the mesh right through it.
            {"type": "NavMeshObstacle", "center": [0, 0, 0], "size": [GATE_WIDTH + 1, GATE_HEIGHT, 3], "carving": True},
            {"type": "Animator", "controller": "animators/props/GateOpen.json", "applyRootMotion": False},
        ],
    }


CAMERA = {"type": "Camera", "fieldOfView": 60}
RIG = "CamOverview/CamH/Offset/CameraChild"


def camera_shake(path):
    """A jolt of the camera about its local origin (the first-person camera: its mount on the hero),
    set off by whatever the scene binds to "ShakeCamera"."""
    return [{"type": "Animator", "controller": "animators/props/CameraShake.json", "applyRootMotion": False},
            {"type": "CameraShake", "CamerShakeAnimator": path}]


def camera_rig():
    """The third-person rig: the root follows the hero; CamH is the pivot others may turn;
    Offset carries the drag-turned overview offset; CameraChild is where the view to the
    hero is tested from; CameraC is pulled in along its forward axis when that view is
    blocked (by level geometry only), and carries the camera."""
    follow = {"type": "CameraController", "speed": 8.0, "cameraChild": RIG, "cameraC": f"{RIG}/CameraC",
              "cameraH": "CamOverview/CamH", "layerMask": 1 << LAYER_GROUND}
    return {
        "name": "CamOverview", "active": False, "components": [follow],
        "children": [{"name": "CamH", "children": [{"name": "Offset", "children": [{
            "name": "CameraChild", "position": [0, 3.5, -6], "rotation": [15, 0, 0],
            "children": [{"name": "CameraC", "tag": "MainCamera", "components": [dict(CAMERA)]}]}]}]}],
    }


# --- the match: its controller object and the HUD widgets it writes

MODES = {"ArenaTeamFight": 0, "ArenaCaptureTheFlag": 1, "ArenaRobotWaves": 2, "ArenaPayload": 3,
         "ArenaImpostor": 4}
HEROES = ["Soldier", "Heavy", "Sniper", "Spy", "Demoman", "Pyro", "Engineer", "Scout", "Medic"]
ROBOTS = ["RobotSoldier", "RobotHeavy", "RobotDemoman"]  # templates/Characters/Robot (make_heroes.py)
HINTS = ["When all members of one of the teams die, the match is immediately over",
         "Do not run into the enemy team's home, you will be shot very painfully"]
SCENE_VIEW_MATCH = 1  # the match messages' view id, the same on every client
SCENE_VIEW_CART = 2   # the payload cart's view: its pose from the master client
LAYER_HERO = 11


def text(name, value="", active=True, extra=(), font=32):
    return {"name": name, "active": active,
            "components": [{"type": "RectTransform", "width": 300, "height": 40},
                           {"type": "Text", "text": value, "fontSize": font}, *extra]}


def button(name, method, active=True, target="Match"):
    return {"name": name, "active": active,
            "components": [{"type": "RectTransform", "width": 200, "height": 60},
                           {"type": "Button", "onClickTarget": target, "onClick": [method]}]}


def image(name):
    return {"name": name, "components": [{"type": "RectTransform", "width": 128, "height": 128}, {"type": "Image"}]}


def bar_image(name, fill):
    return {"name": name, "components": [{"type": "RectTransform", "width": 300, "height": 24},
                                         {"type": "Image", "fillAmount": fill}]}


def hud(mode_widgets=()):
    clock_pulse = {"type": "Animator", "controller": "animators/ui/TimeAction.json"}
    gui = {"type": "GUIController", "txtTime": "Canvas/TxtTime", "txtResult": "Canvas/TxtResult",
           "goHomeButton": "Canvas/GoHomeButton", "endGamePanel": "Canvas/EndGamePanel",
           "txtTeamScore": ["Canvas/EndGamePanel/TxtTeamScore0", "Canvas/EndGamePanel/TxtTeamScore1"],
           "txtHint": "Canvas/EndGamePanel/TxtHint",
           "txtTimeRespawn": "Canvas/TxtTimeRespawn", "txtKilled": "Canvas/TxtKilled",
           "m_UIhealth": "Canvas/HealthUI",
           "hideAvatas": [f"Canvas/TeamPanel/Avatar{i}/HideAvatar" for i in range(10)],
           "txtTimeLeftPlayers": [f"Canvas/TeamPanel/Avatar{i}/HideAvatar/TxtTimeLeft"
                                  for i in range(10)],
           "sniperScopeBtn": "Canvas/SniperScopeBtn", "sniperScope": "Canvas/SniperScope",
           "ultimateButton": "Canvas/UltimateButton", "ultimateIcon": "Canvas/UltimateButton/Frame/Icon",
           "hideUltimateButton": "Canvas/UltimateButton/Cover",
           "txtTimeUltimate": "Canvas/UltimateButton/Cover/TxtTimeUltimate",
           "blockPanel": "Canvas/BlockPanel",
           "avt": "Canvas/Avatar", "avtInEndGamePanel": "Canvas/EndGamePanel/Avatar"}
    gui.update(hud_control_settings())
    gui.update(results_board_fields())
    canvas = {
        "name": "Canvas",
        # The keyboard and mouse beside the HUD's own feed (idle on a touch device).
        "components": [gui, {"type": "DesktopControls", "lookSpeed": 1.0}],
        "children": [
            text("TxtTime", extra=[clock_pulse]),
            text("TxtResult", active=False),
            placed(button("GoHomeButton", "_GoHome", active=False), 960, 200),
            placed(button("QuitButton", "QuitGame"), 120, 1030),
            {"name": "ConfirmQuitGamePanel", "active": False, "position": [960, 540, 0],
             "children": [placed(button("ConfirmQuit", "ConfirmQuitGame"), -120, 0),
                          placed(button("CancelQuit", "CancelQuitGame"), 120, 0)]},
            # The local hero's picture, and the ultimate button with the hero's icon in its frame.
            image("Avatar"),
            ultimate_button(),
            # Over the first-person controls while the player watches in third person.
            {"name": "BlockPanel", "active": False,
             "components": [{"type": "RectTransform", "width": 1920, "height": 1080}]},
            text("TxtTimeRespawn", active=False),
            text("TxtKilled", active=False),
            {"name": "HealthUI", "children": [bar_image("FillUp", 0.0), bar_image("FillDown", 1.0),
                                              bar_image("Fill", 1.0)]},
            team_panel(),
            # The Sniper's scope: the button shows for a Sniper, the overlay while scoping.
            placed(button("SniperScopeBtn", "Scope", active=False, target="Canvas"), *PLACES["SniperScopeBtn"]),
            {"name": "SniperScope", "active": False,
             "components": [{"type": "RectTransform", "width": 1920, "height": 1080}, {"type": "Image"}]},
            *hud_controls(),
            *hud_status_texts(),
            settings_panel(),
            dance_panel(),
            *mode_widgets,
            # The results over the controls: their buttons take the presses while they show.
            results_board(),
            coin_panel(),
            {"name": "LoadingPanel", "components": [{"type": "RectTransform", "width": 1920, "height": 1080}]},
        ],
    }
    dress(canvas)
    lay_out(canvas)
    return canvas


# --- the HUD's controls. Places are screen pixels of each widget's centre on a 1920 x 1080
# screen from the bottom left; no two controls shown together overlap, so a press always
# reaches the control under it (the tests check this).

PLACES = {
    "MoveJoystick": (250, 250), "LookArea": (1350, 700), "TPSArea": (600, 700),
    "FireButton": (1650, 250), "JumpButton": (1850, 130), "UltimateButton": (1400, 140),
    "WeaponButtons": (1400, 330), "SniperScopeBtn": (1820, 400), "CamButton": (1820, 500),
    "FreeLook": (1820, 620), "DancePanelButton": (1620, 1030), "SettingButton": (1820, 1030),
    "TxtPing": (1150, 1030), "TxtVersion": (160, 20),
}


def rect(width, height):
    return {"type": "RectTransform", "width": width, "height": height}


def placed(node, x, y):
    node["position"] = [x, y, 0]
    return node


def widget(name, width, height, *components, active=True, children=()):
    x, y = PLACES[name]
    node = {"name": name, "active": active, "position": [x, y, 0],
            "components": [rect(width, height), *components]}
    if children:
        node["children"] = list(children)
    return node


def hud_button(name, method, width, height, active=True):
    return widget(name, width, height, {"type": "Button", "onClickTarget": "Canvas", "onClick": [method]},
                  active=active)


def hud_control_settings():
    """The GUIController's settings for the controls below."""
    return {
        "moveJoystick": "Canvas/MoveJoystick", "roateCharacter": "Canvas/LookArea", "roateTPS": "Canvas/TPSArea",
        "weaponIcons": ["Canvas/WeaponButtons/Weapon0", "Canvas/WeaponButtons/Weapon1"],
        "settingPanel": "Canvas/SettingPanel", "settingSlider": "Canvas/SettingPanel/GraphicSlider",
        "dragSlider": "Canvas/SettingPanel/DragSlider", "musicStatus": "Canvas/SettingPanel/MusicButton/TxtMusicStatus",
        "musicStatusTexts": ["OFF", "ON"],
        "dancePanel": "Canvas/DancePanel", "danceButtons": "Canvas/DancePanel/DanceButtons",
        "danceButtonPref": f"template:{DANCE_BUTTON}",
        "heroAvatasInMatch": [f"Canvas/TeamPanel/Avatar{i}" for i in range(10)],
        "heroClasses": [f"Canvas/TeamPanel/Avatar{i}/Class" for i in range(10)],
        "txtPing": "Canvas/TxtPing", "txtVersion": "Canvas/TxtVersion",
    }


def hud_controls():
    knob = {"name": "Knob", "components": [rect(100, 100), {"type": "Image"}]}
    weapon_buttons = [{"name": f"Weapon{i}", "position": [-60 + 120 * i, 0, 0],
                       "components": [rect(110, 90), {"type": "Image"},
                                      {"type": "Button", "onClickTarget": "Canvas", "onClick": [f"SwitchWepon{i}"]}]}
                      for i in range(2)]
    x, y = PLACES["WeaponButtons"]
    return [
        widget("MoveJoystick", 300, 300, {"type": "Joystick", "handle": "Canvas/MoveJoystick/Knob"}, children=[knob]),
        # The look area turns the hero; the third-person area (shown only in third person) the overview.
        widget("LookArea", 700, 500, {"type": "DragArea"}),
        widget("TPSArea", 600, 500, {"type": "DragArea"},
               {"type": "CameraOverviewRotate", "offset": "CamOverview/CamH/Offset", "speedRota": 0.3}, active=False),
        widget("FireButton", 200, 200, {"type": "DragArea"}, {"type": "FireButtonController"}),
        hud_button("JumpButton", "Jump", 120, 120),
        {"name": "WeaponButtons", "active": False, "position": [x, y, 0], "children": weapon_buttons},
        hud_button("CamButton", "SwitchSecurityCam", 200, 60),
        widget("FreeLook", 120, 120, {"type": "DragArea"},
               {"type": "FreeCameraButton", "cameraController": "CamOverview", "rotationSpeed": 0.3}),
        hud_button("DancePanelButton", "_OpenDancePanel", 160, 60),
        hud_button("SettingButton", "_OpenSetting", 160, 60),
    ]


def ultimate_button():
    """The cover hides the button during the ultimate's cooldown, with the seconds left."""
    return widget("UltimateButton", 140, 140, {"type": "Button", "onClickTarget": "Canvas", "onClick": ["_Roll"]},
                  children=[{"name": "Frame", "active": False, "children": [image("Icon")]},
                            {"name": "Cover", "active": False, "children": [text("TxtTimeUltimate")]}])


def team_panel():
    """Scoreboard positions 0..4 team 0, 5..9 team 1: the avatar, the dead mark over it
    (its first child), and the class icon."""
    def place(i):
        return {"name": f"Avatar{i}", "components": [rect(96, 96), {"type": "Image"}], "children": [
            {"name": "HideAvatar", "active": False, "children": [text("TxtTimeLeft")]},
            {"name": "Class", "components": [rect(40, 40), {"type": "Image"}]}]}
    return {"name": "TeamPanel", "children": [place(i) for i in range(10)]}


def hud_status_texts():
    return [placed(text("TxtPing"), *PLACES["TxtPing"]), placed(text("TxtVersion"), *PLACES["TxtVersion"])]


def settings_panel():
    """Opened over the controls: the quality level (0..2), the look speed and the music switch."""
    def slider(name, y, low, high, value, whole):
        return {"name": name, "position": [0, y, 0], "components": [
            rect(400, 40), {"type": "Slider", "minValue": low, "maxValue": high, "value": value, "wholeNumbers": whole}]}

    def panel_button(name, method, x, y, children=()):
        node = {"name": name, "position": [x, y, 0], "components": [
            rect(200, 60), {"type": "Button", "onClickTarget": "Canvas", "onClick": [method]}]}
        if children:
            node["children"] = list(children)
        return node
    return {"name": "SettingPanel", "active": False, "position": [960, 540, 0],
            "components": [rect(700, 450), {"type": "Image"}],
            "children": [slider("GraphicSlider", 120, 0, 2, 2, True),
                         slider("DragSlider", 40, 0.05, 1.0, 0.25, False),
                         panel_button("MusicButton", "SwichMusicState", 0, -50, [text("TxtMusicStatus", "ON")]),
                         panel_button("SaveButton", "_SetGraphic", -120, -150),
                         panel_button("CancelButton", "_CancelSetting", 120, -150)]}


DANCE_BUTTON = "UI/DanceButton"


def dance_panel():
    """Opened over the controls: one button per owned dance, made from the DanceButton template."""
    return {"name": "DancePanel", "active": False, "position": [960, 540, 0],
            "components": [rect(460, 500), {"type": "Image"}],
            "children": [{"name": "DanceButtons", "components": [rect(420, 0), {"type": "ScrollList", "spacing": 5}]}]}


def dance_button_template():
    return {"name": "DanceButton", "components": [
        rect(400, 110), {"type": "Button", "onClick": ["_Dance"]},
        {"type": "DanceButton", "txtNameDance": "TxtName", "avtDance": "Avatar"}],
        "children": [{"name": "Avatar", "position": [-140, 0, 0], "components": [rect(100, 100), {"type": "Image"}]},
                     {"name": "TxtName", "position": [50, 0, 0], "components": [rect(280, 40), {"type": "Text"}]}]}


# The results board: team scores, the hint, the local hero's picture, one result panel per
# team, a row per scoreboard position, its close button and the support-ad button.
BOARD_COLUMNS = {"txtPlayerName": "TxtPlayerName", "txtKills": "TxtKills", "txtDamage": "TxtDamage",
                 "txtDeaths": "TxtDeaths"}


def results_board_fields():
    board = "Canvas/EndGamePanel"
    fields = {key: [f"{board}/Row{i}/{name}" for i in range(10)] for key, name in BOARD_COLUMNS.items()}
    fields["playerResult"] = [f"{board}/PlayerResult{t}" for t in range(2)]
    fields["plaerResultColor"] = [list(tint) for tint in TEAM_TINT]
    fields["wathcAdsDonate"] = f"{board}/WatchAdsDonate"
    return fields


def results_board():
    rows = [{"name": f"Row{i}", "children": [text(name) for name in BOARD_COLUMNS.values()]} for i in range(10)]
    # The result panels first: they lie behind the scores.
    return {"name": "EndGamePanel", "active": False,
            "children": [image("PlayerResult0"), image("PlayerResult1"), text("TxtTeamScore0", "0"),
                         text("TxtTeamScore1", "0"), text("TxtHint"), image("Avatar"), *rows,
                         button("HideBoard", "_HideBoard", target="Canvas"),
                         button("WatchAdsDonate", "WatchAdsDonate", active=False, target="Canvas")]}


# The coins of the match, counted up from "0", and the button that collects them, clear of
# the go-home button that a master switch may show below it.
def coin_panel():
    return {"name": "CoinPanel", "active": False,
            "children": [text("TxtCoin", "0"), button("CollectCoin", "_GetCoin")]}


def coin_end_game():
    return {"type": "CoinEndGame", "txtCoin": "Canvas/CoinPanel/TxtCoin", "coinPanel": "Canvas/CoinPanel"}


# Until their controllers come, the modes without one decide the board through a stand-in
# whose winning side the mode's events set.
STAND_IN_TEAM_WIN = {4: -1}


def mode_result_stand_in(mode):
    return {"type": "ModeResultStandIn", "teamWin": STAND_IN_TEAM_WIN[mode]}


# --- how the HUD looks and where it sits. Every widget of the Canvas is placed by `anchor`
# from a corner, an edge's middle or the centre of the screen, so it keeps its edge on a
# window of any shape; on the 1920 x 1080 reference screen the places are the ones above
# (PLACES and `placed`). Children keep their offsets from their parent's place.

PANEL = (0.08, 0.09, 0.12, 0.78)
PICTURE = (0.86, 0.82, 0.72, 1)  # the tint a picture shows in while pictures are names only
TEAM_TINT = [(0.75, 0.22, 0.2, 0.85), (0.2, 0.36, 0.8, 0.85)]  # team 0, team 1
SCREEN = (1920, 1080)
# The board row's cells: offset from the row's centre and width.
BOARD_CELLS = {"TxtPlayerName": (-150, 0, 200), "TxtKills": (40, 0, 80), "TxtDamage": (130, 0, 100),
               "TxtDeaths": (215, 0, 70)}

# Places of the widgets that have none above: path -> (x, y[, width, height[, pivot]]),
# screen units from the bottom left of the reference screen to the widget's pivot.
HUD_PLACES = {
    "TxtTime": (960, 1032, 220, 64), "TxtResult": (960, 710, 900, 110),
    "ConfirmQuitGamePanel": (960, 540, 640, 300), "EndGamePanel": (960, 540, 1920, 1080),
    "CoinPanel": (960, 330, 560, 200),
    "Avatar": (580, 60, 100, 100), "HealthUI": (660, 60, 600, 34, (0, 0.5)),
    "TeamPanel": (960, 944, 10 * 104 + 80, 96), "TxtTimeRespawn": (960, 580, 700, 90),
    "TxtKilled": (960, 690, 900, 60), "TxtPing": (1400, 1030, 200, 40),
    "BlockPanel": (960, 540), "SniperScope": (960, 540), "LoadingPanel": (960, 540),
    "SettingPanel": (960, 540), "DancePanel": (960, 540),
}
# Inside their parents: path -> (x, y, width, height[, pivot]), offsets from the parent's place.
INNER_PLACES = {
    "ConfirmQuitGamePanel/TxtConfirm": (0, 70, 600, 60),
    "ConfirmQuitGamePanel/ConfirmQuit": (-120, -50, 200, 70),
    "ConfirmQuitGamePanel/CancelQuit": (120, -50, 200, 70),
    "EndGamePanel/TxtTeamScore0": (-260, 40, 240, 120), "EndGamePanel/TxtTeamScore1": (260, 40, 240, 120),
    "EndGamePanel/Avatar": (0, 40, 160, 160), "EndGamePanel/TxtHint": (0, -420, 1400, 60),
    "EndGamePanel/PlayerResult0": (-260, 40, 420, 200), "EndGamePanel/PlayerResult1": (260, 40, 420, 200),
    **{f"EndGamePanel/Row{i}": (-700 if i < 5 else 700, 330 - 60 * (i % 5), 500, 50) for i in range(10)},
    **{f"EndGamePanel/Row{i}/{name}": (*BOARD_CELLS[name], 44) for i in range(10) for name in BOARD_CELLS},
    "EndGamePanel/HideBoard": (700, 400, 200, 70), "EndGamePanel/WatchAdsDonate": (-700, 400, 200, 70),
    "CoinPanel/TxtCoin": (-100, 0, 260, 120), "CoinPanel/CollectCoin": (160, 0, 200, 70),
    **{f"HealthUI/{bar}": (0, 0, 600, 34, (0, 0.5)) for bar in ("FillUp", "FillDown", "Fill")},
    **{f"TeamPanel/Avatar{i}": (-10 * 104 / 2 - 40 + 104 / 2 + i * 104 + (80 if i >= 5 else 0), 0, 92, 92)
       for i in range(10)},
    "UltimateButton/Frame/Icon": (0, 0, 120, 120),
    "UltimateButton/Cover/TxtTimeUltimate": (0, 0, 140, 140),
}
LABELS = {
    "GoHomeButton": "Home", "QuitButton": "Quit", "ConfirmQuitGamePanel/ConfirmQuit": "Leave",
    "ConfirmQuitGamePanel/CancelQuit": "Stay", "CamButton": "Camera", "JumpButton": "Jump",
    "FireButton": "Fire", "FreeLook": "Look", "SniperScopeBtn": "Scope", "DancePanelButton": "Dance",
    "SettingButton": "Settings", "SettingPanel/SaveButton": "Save", "SettingPanel/CancelButton": "Cancel",
    "EndGamePanel/HideBoard": "Close", "EndGamePanel/WatchAdsDonate": "Support", "CoinPanel/CollectCoin": "Collect",
}
FONTS = {"TxtTime": 44, "TxtResult": 72, "EndGamePanel/TxtTeamScore0": 96, "EndGamePanel/TxtTeamScore1": 96,
         "TxtTimeRespawn": 48, "TxtKilled": 36, "UltimateButton/Cover/TxtTimeUltimate": 48, "CoinPanel/TxtCoin": 72,
         **{f"EndGamePanel/Row{i}/{name}": 26 for i in range(10) for name in BOARD_CELLS}}
# Colours of images that show no picture: path -> RGBA; team avatars take their team's tint.
TINTS = {
    "TxtTime": PANEL, "ConfirmQuitGamePanel": PANEL, "EndGamePanel": (0.05, 0.06, 0.09, 0.55),
    "HealthUI": (0.08, 0.08, 0.1, 0.8), "HealthUI/FillUp": (0.3, 1.0, 0.3, 1.0),
    "HealthUI/FillDown": (1.0, 0.9, 0.2, 1.0), "HealthUI/Fill": (0.9, 0.15, 0.15, 1.0),
    "Avatar": PICTURE, "EndGamePanel/Avatar": PICTURE, "UltimateButton": PANEL, "UltimateButton/Frame/Icon": PICTURE,
    "FireButton": (0.7, 0.18, 0.15, 0.75), "FreeLook": PANEL, "MoveJoystick/Knob": (0.85, 0.88, 0.95, 0.8),
    "WeaponButtons/Weapon0": PICTURE, "WeaponButtons/Weapon1": PICTURE,
    "SettingPanel": PANEL, "DancePanel": PANEL, "SniperScope": (0, 0, 0, 0.35), "CoinPanel": PANEL,
    "EndGamePanel/PlayerResult0": PANEL, "EndGamePanel/PlayerResult1": PANEL,
    **{f"TeamPanel/Avatar{i}": TEAM_TINT[i // 5] for i in range(10)},
    **{f"TeamPanel/Avatar{i}/HideAvatar": (0, 0, 0, 0.65) for i in range(10)},
    **{f"TeamPanel/Avatar{i}/Class": PICTURE for i in range(10)},
}
EXTRA = {"ConfirmQuitGamePanel": [text("TxtConfirm", "Leave the match?")]}


def node_at(canvas, path):
    node = canvas
    for part in path.split("/"):
        node = next((c for c in node.get("children", []) if c["name"] == part), None)
        if node is None:
            raise KeyError(f"the HUD has no Canvas/{path}")
    return node


def component_of(node, kind, **defaults):
    """The node's component of a kind, added (with the defaults) when it has none."""
    components = node.setdefault("components", [])
    found = next((c for c in components if c["type"] == kind), None)
    if found is None:
        found = dict({"type": kind}, **defaults)
        components.insert(0 if kind == "RectTransform" else len(components), found)
    return found


def dress(canvas):
    """Labels on the buttons, sizes of the texts, colours of the pictureless images."""
    for path, children in EXTRA.items():
        node_at(canvas, path).setdefault("children", [])[0:0] = children
    for path, label in LABELS.items():
        node = node_at(canvas, path)
        rect = component_of(node, "RectTransform")
        node.setdefault("children", []).append(text("Label", label))
        node["children"][-1]["components"][0].update(width=rect["width"], height=rect["height"])
    for path, size in FONTS.items():
        component_of(node_at(canvas, path), "Text")["fontSize"] = size
    for path, colour in TINTS.items():
        component_of(node_at(canvas, path), "Image")["colour"] = list(colour)
    for i in range(10):  # the dead mark covers its avatar
        node = node_at(canvas, f"TeamPanel/Avatar{i}/HideAvatar")
        component_of(node, "RectTransform").update(width=92, height=92)
        component_of(node_at(canvas, f"TeamPanel/Avatar{i}/HideAvatar/TxtTimeLeft"), "RectTransform").update(
            width=92, height=92)


def screen_anchor(x, y):
    """The anchor of the screen region a place lies in, and the place counted from it."""
    ax = 0 if x < SCREEN[0] / 3 else 0.5 if x <= 2 * SCREEN[0] / 3 else 1
    ay = 0 if y < SCREEN[1] / 3 else 0.5 if y <= 2 * SCREEN[1] / 3 else 1
    names = {(0, 0): "bottomLeft", (0.5, 0): "bottom", (1, 0): "bottomRight", (0, 0.5): "left",
             (0.5, 0.5): "centre", (1, 0.5): "right", (0, 1): "topLeft", (0.5, 1): "top", (1, 1): "topRight"}
    return names[(ax, ay)], x - ax * SCREEN[0], y - ay * SCREEN[1]


def set_place(node, x, y, size, anchor=None):
    rect = component_of(node, "RectTransform", width=100, height=100)
    if size:
        rect.update(width=size[0], height=size[1])
        if len(size) > 2:
            rect["pivot"] = list(size[2])
    if anchor:
        rect["anchor"] = anchor
    node["position"] = r3([x, y, 0])


def lay_out(canvas):
    """Anchors every widget of the Canvas by the screen region its place lies in; places the
    inner widgets within their parents."""
    for path, (x, y, *size) in INNER_PLACES.items():
        set_place(node_at(canvas, path), x, y, size)
    for node in canvas["children"]:
        place = HUD_PLACES.get(node["name"])
        x, y = (place[0], place[1]) if place else node.get("position", [0, 0])[:2]
        anchor, ax, ay = screen_anchor(x, y)
        set_place(node, ax, ay, place[2:] if place else (), anchor)


def match_controller(arena):
    mode = MODES[arena.name]
    manager = {
        "type": "ArenaManager", "gameMode": mode, "camera": "CamFPS", "gUIController": "Canvas",
        "tranformTeams": ["SpawnTeam0", "SpawnTeam1"], "trasformAITeams": ["AISpawnTeam0", "AISpawnTeam1"],
        "pathPoint": "PathPoints", "timeAnimator": "Canvas/TxtTime", "audioSource": "Match",
        "audioClips": ["MatchEnd", "TenSecondsLeft", "FiveSecondsLeft", "BattleStart"],
        "victory": "Victory", "lose": "Lose",
        "heroes": [f"Characters/General/{h}" for h in HEROES],
        "homeConrtollers": [f"Gates/Gate{t}" for t in range(len(arena.gates))],
        "maxTimeRespawn": 10, "audioListener": "AudioListener", "camFPS": "CamFPS",
        "camOverview": "CamOverview", "cameraController": "CamOverview", "cams": "Cams", "loadingPanel": "Canvas/LoadingPanel",
        "confirmQuitGamePanel": "Canvas/ConfirmQuitGamePanel", "hints": HINTS,
        "aIInteamSlots": [5, 6 if mode == 2 else 5],
    }
    components = [
        {"type": "NetworkView", "viewId": SCENE_VIEW_MATCH, "synchronize": False},
        {"type": "AudioSource", "clip": "ArenaMusic", "loop": True},
        {"type": "TimeCounter"},
        {"type": "MatchProperties"},
        manager,
        {"type": "ArenaRPC_Functions"},
        {"type": "ArenaRoomCallbacks"},
        coin_end_game(),
    ]
    if mode == 0:
        components.append({"type": "ArenaCompetitiveController"})
    if mode == 1:
        components.append(ctf_controller())
    if mode == 3:
        components += [{"type": "ArenaPayloadManager", "coasterfollowerAdv": "BombCart", "bomb": "BombCart",
                        "targetBomb": "BombTarget", "camDeploy": "CamDeploy", "direcValies": "Canvas/CartCompass",
                        "Expolosion": "Projectiles/RocketExplosion"},
                       {"type": "PayloadRoomCallbacks"}]
    if mode in STAND_IN_TEAM_WIN:
        components.append(mode_result_stand_in(mode))
    if mode == 2:
        components.append({"type": "ArenaRobotWavesController", "allRobots": [f"Characters/Robot/{r}" for r in ROBOTS],
                           "targetBomb": "BombTarget", "CamDeploy": "CamDeploy",
                           "expolosion": "Projectiles/RocketExplosion"})
    return {"name": "Match", "components": components}


# --- the five layouts

def team_fight():
    a = Arena("ArenaTeamFight", 35, 50)
    a.shell()
    a.team_bases(10, 14, gated=True)
    # Centre: a raised deck with a ramp up from each side.
    a.add("Platforms", block("Deck", -6, 6, -6, 6, 2.5))
    a.add_pair("Ramps", ramp("Ramp", [-3, 0, -14], 2.5, 8, 4))
    # A side tower each, its ramp rising from the team's own half.
    a.add_pair("Platforms", block("Tower", -29, -21, -20, -10, 3))
    a.add_pair("Ramps", ramp("Ramp", [-25, 0, -28], 3, 8, 4))
    # Cover: crates to hide behind or jump on, low walls to crouch behind, pillars.
    for x, z in ((-6, -29), (6, -29), (-18, -4), (16, -16), (-10, -18)):
        a.add_pair("Cover", block("Crate", x - 1, x + 1, z - 1, z + 1, 2))
    a.add_pair("Cover", block("CrateTop", -18.75, -17.25, -4.75, -3.25, 1.5, y0=2))
    a.add_pair("Cover", block("LowWall", -17, -11, -25, -24, 1.2))
    a.add_pair("Cover", block("LowWall", 11, 17, -23, -22, 1.2))
    a.add_pair("Cover", block("Pillar", -13, -11, -9, -7, 6))
    a.add_pair("Cover", block("LongWall", -28, -27, -2, 8, 3))
    a.path_points = pairs([[0, 0.1, -20], [-14, 0.1, -30], [22, 0.1, -30], [-30, 0.1, -5],
                           [-24, 0.1, 5], [10, 0.1, -8], [-25, 3.1, -15]]) + [[0, 2.6, 0]]
    a.medkits += pairs([[0, 0.5, -10], [-31, 0.5, -30], [-25, 3.5, -12]])
    a.overview_cams()
    return a


def capture_the_flag():
    a = Arena("ArenaCaptureTheFlag", 30, 60)
    a.shell()
    a.team_bases(10, 18, gated=True)
    # The home zone and briefcase rest go inside each base, in front of the spawn rows.
    a.reserved += [("home zone, team 0", -4, 4, -50, -45), ("home zone, team 1", -4, 4, 45, 50)]
    # Raised walkways along the outer walls: a ramp up at the home end, a drop at the far end.
    a.add_pair("Platforms", block("Walkway", -30, -25, -30, -2, 3))
    a.add_pair("Ramps", ramp("Ramp", [-27.5, 0, -38], 3, 8, 5))
    for x, z in ((-8, -30), (10, -18), (-15, -6), (4, -36), (18, -30)):
        a.add_pair("Cover", block("Crate", x - 1, x + 1, z - 1, z + 1, 2))
    a.add_pair("Cover", block("CrateTop", -15.75, -14.25, -6.75, -5.25, 1.5, y0=2))
    a.add_pair("Cover", block("LowWall", -5, 1, -11, -10, 1.2))
    a.add_pair("Cover", block("LongWall", -12.5, -11.5, -24, -14, 3))
    a.add("Cover", block("MidWall", -5, 5, -0.5, 0.5, 3))
    a.path_points = pairs([[0, 0.1, -25], [-18, 0.1, -38], [20, 0.1, -10], [-20, 0.1, -14],
                           [8, 0.1, -4], [-27.5, 3.1, -20], [22, 0.1, -40]])
    a.medkits += pairs([[0, 0.5, -18], [-27.5, 3.5, -8], [20, 0.5, -2]])
    a.overview_cams(24)
    a.mode_objects.append({"name": "CTF", "children": [ctf_home(t) for t in (0, 1)]})
    a.hud_widgets += ctf_hud()
    return a


# --- capture the flag: per team a home (the zone, the briefcase at rest, the capture zone)
# inside its base, and the HUD's compass, state icons and capture counts

CTF_HOME_Z = 47.5         # the homes' centres, on the middle line of each base's reserved zone
CTF_BRIEFCASE_VIEWS = (2, 3)  # the briefcases' scene view ids, after the match's
CTF_STATE_SPRITES = ["Sprites/ctf/vali_home", "Sprites/ctf/vali_carried", "Sprites/ctf/vali_ground"]
CTF_PLAY_TO = 2


def ctf_home(team):
    """Home{team}: the parent the team's briefcase rests under. HomeZone is the box the bots
    defend, CaptureZone (around the briefcase's rest) is where the other team's briefcase
    scores for this one."""
    colour = ["Red", "Blue"][team]
    briefcase = {
        "name": "Vali", "tag": "Vali", "position": [0, 0.5, 0],
        "components": [
            {"type": "NetworkView", "viewId": CTF_BRIEFCASE_VIEWS[team], "synchronize": False},
            {"type": "SphereCollider", "radius": 1.5, "isTrigger": True},
            {"type": "Rigidbody", "isKinematic": True, "useGravity": False},
            {"type": "ValiController", "team": team, "visual": f"CTF/Home{team}/Vali/Visual",
             "timeBack": 35, "layerMask": 1 << LAYER_GROUND},
        ],
        "children": [{"name": "Visual", "components": [
            {"type": "MeshMaterials", "materials": [f"Briefcase_{colour}"], "shape": "box", "size": [0.6, 0.45, 0.2]}]}],
    }
    zone = {"name": "HomeZone", "position": [0, 2, 0], "components": [
        {"type": "BoxCollider", "size": [12, 4, 12], "isTrigger": True},
        {"type": "HomeCTFController", "team": team, "boxCollider": f"CTF/Home{team}/HomeZone"}]}
    capture = {"name": "CaptureZone", "position": [0, 1.5, 0], "components": [
        {"type": "BoxCollider", "size": [5, 3, 5], "isTrigger": True},
        {"type": "CTFCheckWin", "team": team}]}
    sign = -1 if team == 0 else 1
    node = {"name": f"Home{team}", "position": [0, 0, sign * CTF_HOME_Z], "children": [zone, briefcase, capture]}
    if team == 1:
        node["rotation"] = [0, 180, 0]
    return node


def ctf_hud():
    """Below the team panel: per team its briefcase's state icon, its capture count and the
    compass arrow pointing to its briefcase."""
    widgets = []
    for team in (0, 1):
        sign = -1 if team == 0 else 1
        icon = placed(image(f"ValiState{team}"), 960 + sign * 260, 840)
        icon["components"][0].update(width=64, height=64)
        icon["components"][1]["sprite"] = CTF_STATE_SPRITES[0]
        count = placed(text(f"TxtCapture{team}", "0", font=48), 960 + sign * 170, 840)
        count["components"][0].update(width=80, height=64)
        arrow = placed(image(f"Compass{team}"), 960 + sign * 80, 840)
        arrow["components"][0].update(width=64, height=24)
        arrow["components"][1]["colour"] = list(TEAM_TINT[team])
        widgets += [icon, count, arrow]
    return widgets


def ctf_controller():
    return {"type": "ArenaCTFController",
            "direcValies": [f"Canvas/Compass{t}" for t in (0, 1)],
            "homes": [f"CTF/Home{t}/HomeZone" for t in (0, 1)],
            "valies": [f"CTF/Home{t}/Vali" for t in (0, 1)],
            "valiStates": [f"Canvas/ValiState{t}" for t in (0, 1)],
            "statesSprite": CTF_STATE_SPRITES,
            "txtCaptureTeam": [f"Canvas/TxtCapture{t}" for t in (0, 1)],
            "playTo": CTF_PLAY_TO}


def robot_waves():
    a = Arena("ArenaRobotWaves", 40, 55)
    a.shell()
    # The humans hold the south base; the robots (and the bomb carrier, a sixth place) come
    # out of the north one. No gates: the robots' timeline starts the fight.
    a.team_bases(12, 14, gated=False, doorway=8, bot_places=(5, 6))
    # The robots' road (bomb route, tank track) runs straight down the middle to the bomb
    # target in front of the humans' base: keep it clear.
    a.reserved += [("robot road", -4, 4, -41, 41), ("bomb target", -6, 6, -41, -32)]
    for x, z in ((-9, -24), (-9, -8), (9, -16), (-20, -38), (-30, -10), (24, -36)):
        a.add_pair("Cover", block("Crate", x - 1, x + 1, z - 1, z + 1, 2))
    a.add_pair("Cover", block("CrateTop", -9.75, -8.25, -8.75, -7.25, 1.5, y0=2))
    a.add_pair("Cover", block("LowWall", -18, -12, -19, -18, 1.2))
    a.add_pair("Cover", block("Bunker", 14, 22, -6, 2, 4))
    # Ledges over the road for either side's marksmen.
    a.add_pair("Platforms", block("Ledge", -40, -30, -34, -24, 3))
    a.add_pair("Ramps", ramp("Ramp", [-22, 0, -29], 3, 8, 4, yaw=-90))
    a.path_points = pairs([[0, 0.1, -28], [-16, 0.1, -36], [16, 0.1, -26], [-24, 0.1, -4],
                           [0, 0.1, -6], [30, 0.1, -20], [-33, 3.1, -29]])
    a.medkits += pairs([[-14, 0.5, -24], [26, 0.5, -8], [-33, 3.5, -26]])
    a.overview_cams(24)
    target = [0, 0.1, -36]
    a.mode_objects += [{"name": "BombTarget", "position": target},
                       {"name": "CamDeploy", "tag": "MainCamera", "active": False, "position": [0, 9, -22],
                        "rotation": r3(look_at([0, 9, -22], target)), "components": [dict(CAMERA)]}]
    return a


def payload():
    a = Arena("ArenaPayload", 30, 55)
    a.shell()
    a.team_bases(10, 14, gated=True)
    # The cart's track runs down the middle lane; team 1 pushes it to the target in front
    # of team 0's base.
    a.reserved += [("cart track", -4, 4, -41, 41), ("cart target", -6, 6, -41, -34)]
    for x, z in ((-7, -26), (7, -14), (-7, -4), (-18, -34), (20, -24)):
        a.add_pair("Cover", block("Crate", x - 1, x + 1, z - 1, z + 1, 2))
    a.add_pair("Cover", block("CrateTop", -7.75, -6.25, -4.75, -3.25, 1.5, y0=2))
    a.add_pair("Cover", block("House", -26, -16, -20, -10, 5))
    a.add_pair("Platforms", block("Terrace", 16, 26, -4, 4, 2.5))
    a.add_pair("Ramps", ramp("Ramp", [21, 0, -12], 2.5, 8, 4))
    a.add_pair("Cover", block("LowWall", 10, 16, -32, -31, 1.2))
    a.path_points = pairs([[0, 0.1, -30], [-12, 0.1, -24], [14, 0.1, -20], [-27, 0.1, -26],
                           [-12, 0.1, 6], [24, 0.1, -36], [21, 2.6, 0]])
    a.medkits += pairs([[-12, 0.5, -14], [-21, 0.5, -24], [24, 3.0, 2]])
    a.overview_cams(24)
    cart_track(a)
    return a


# The cart's track: two Bezier pieces, a gentle S down the middle lane from team 1's doorway
# to the target in front of team 0's (point-symmetric, like the arena), the cart's centre
# at its height above the floor.
CART_HEIGHT = 0.5
CART_TRACK = [
    [[0, CART_HEIGHT, 35.5], [2, CART_HEIGHT, 24], [2, CART_HEIGHT, 12], [0, CART_HEIGHT, 0]],
    [[0, CART_HEIGHT, 0], [-2, CART_HEIGHT, -12], [-2, CART_HEIGHT, -24], [0, CART_HEIGHT, -35.5]],
]
CART_POINTS_PER_PIECE = 38  # about a unit a segment
CART_CLEARANCE = 4.0  # walkable floor all round the track: heroes can stand at the cart anywhere


def bezier(piece, t):
    u = 1 - t
    return [u * u * u * piece[0][i] + 3 * u * u * t * piece[1][i] + 3 * u * t * t * piece[2][i] + t * t * t * piece[3][i]
            for i in range(3)]


def track_points(pieces, per_piece):
    """The track as the follower samples it."""
    return [bezier(p, k / (per_piece - 1)) for p in pieces for k in range(per_piece)]


def cart_track(a):
    pieces = [{"name": f"Piece{i}", "children": [{"name": f"P{k}", "position": r3(p)} for k, p in enumerate(piece)]}
              for i, piece in enumerate(CART_TRACK)]
    follower = {"type": "CoasterfollowerAdv", "fragments": [f"CartTrack/Piece{i}" for i in range(len(CART_TRACK))],
                "nbPoints": CART_POINTS_PER_PIECE, "seatObject": "BombCart", "startingPositon": 0,
                "powFactor": 0.0, "loop": False}
    # With powFactor 0 the cart moves 50 x speedFactor units a second: 1 a second per attacker.
    cart = {"name": "BombCart", "position": r3(CART_TRACK[0][0]), "components": [
        {"type": "NetworkView", "viewId": SCENE_VIEW_CART},
        {"type": "MeshMaterials", "materials": ["BombCart"], "shape": "box", "size": [1.6, 1.0, 2.2]},
        follower,
        {"type": "BombCartController", "coasterfollowerAdv": "BombCart", "viewRadius": 6.0,
         "targetMask": 1 << LAYER_HERO}]}
    target = CART_TRACK[-1][-1]
    cam = [0, 9, -24]
    a.mode_objects += [{"name": "CartTrack", "children": pieces}, cart,
                       {"name": "BombTarget", "position": r3(target)},
                       {"name": "CamDeploy", "tag": "MainCamera", "active": False, "position": cam,
                        "rotation": r3(look_at(cam, target)), "components": [dict(CAMERA)]}]
    # The compass arrow at the top of the screen turns towards the cart.
    a.hud_widgets.append(placed({"name": "CartCompass", "components": [
        rect(60, 90), {"type": "Image", "colour": [0.95, 0.8, 0.2, 0.9]}]}, 960, 960))
    a.clear_around += [(p, CART_CLEARANCE) for p in track_points(CART_TRACK, CART_POINTS_PER_PIECE)]


def impostor():
    a = Arena("ArenaImpostor", 45, 45)
    a.shell()
    # Nine rooms in a three by three grid; a doorway in the middle of every inner wall.
    h, door = 6.0, 4.0
    for line in (-15.0, 15.0):
        for lo, hi in ((-45.0, -15.0), (-15.0, 15.0), (15.0, 45.0)):
            mid = (lo + hi) / 2
            for a0, a1 in ((lo, mid - door / 2), (mid + door / 2, hi)):
                a.add("Rooms", block("Wall", line - 0.5, line + 0.5, a0, a1, h))
                a.add("Rooms", block("Wall", a0, a1, line - 0.5, line + 0.5, h))
    for i, s in enumerate(a.groups["Rooms"]):
        s.name = f"Wall{i}"
    # The meeting table in the middle room; furniture in the others. Task points, the
    # meeting point and the end stage are placed by the mode.
    a.add("Furniture", block("MeetingTable", -3, 3, -3, 3, 1))
    for x, z in ((-30, -30), (0, -30), (30, -30), (-30, 0)):
        a.add_pair("Furniture", block("Crate", x + 4, x + 6, z + 4, z + 6, 2))
        a.add_pair("Furniture", block("Bench", x - 6, x - 2, z - 7, z - 6, 1))
    for team in (0, 1):
        sign = -1 if team == 0 else 1
        rot = 0.0 if team == 0 else 180.0
        a.spawns[team] = [([-6.0 + 3.0 * i, 0.1, sign * 7.0], rot) for i in range(5)]
        a.ai_spawns[team] = [([-6.0 + 3.0 * i, 0.1, sign * 11.0], rot) for i in range(5)]
    a.path_points = pairs([[-30, 0.1, -30], [0, 0.1, -30], [30, 0.1, -30], [-30, 0.1, 0], [8, 0.1, 0]])
    a.medkits += pairs([[-40, 0.5, -20], [40, 0.5, -20]])
    for x, z in ((-40, -40), (40, 40), (40, -40), (-40, 40)):
        pos = [x, 12.0, z]
        a.cams.append((pos, look_at(pos, [x * 0.6, 0, z * 0.6])))
    a.cams.insert(0, ([0, 14.0, -13.0], look_at([0, 14.0, -13.0], [0, 0, 0])))
    return a


def pairs(places):
    out = []
    for p in places:
        out += [list(p), mirror(p)]
    return out


# --- the layout check

CELL = 0.25


class FloorGrid:
    """Floor-level cells a hero can stand in: clear of every solid that reaches from step
    height to head height, widened by the agent radius. Ramps and raised decks count as
    blocked, so floor connectivity found here holds on the real mesh too."""

    def __init__(self, arena, gates_closed):
        self.arena = arena
        self.nx = int(2 * arena.w / CELL)
        self.nz = int(2 * arena.l / CELL)
        self.blocked = bytearray(self.nx * self.nz)
        solids = [s for s in arena.solids() if s.name != "Floor"]
        if gates_closed:
            solids += [Solid("Gate", g, [GATE_WIDTH, GATE_HEIGHT, 0.6], layer=LAYER_GATE) for g in arena.gates]
        for s in solids:
            lo, hi = s.bounds()
            if hi[1] <= 0.4 or lo[1] >= 2.0:
                continue
            self.mark(lo[0] - AGENT_RADIUS, hi[0] + AGENT_RADIUS, lo[2] - AGENT_RADIUS, hi[2] + AGENT_RADIUS)

    def mark(self, x0, x1, z0, z1):
        i0, i1 = max(0, self.ix(x0)), min(self.nx - 1, self.ix(x1))
        k0, k1 = max(0, self.iz(z0)), min(self.nz - 1, self.iz(z1))
        for k in range(k0, k1 + 1):
            row = k * self.nx
            for i in range(i0, i1 + 1):
                self.blocked[row + i] = 1

    def ix(self, x):
        return int((x + self.arena.w) / CELL)

    def iz(self, z):
        return int((z + self.arena.l) / CELL)

    def free(self, p):
        i, k = self.ix(p[0]), self.iz(p[2])
        return 0 <= i < self.nx and 0 <= k < self.nz and not self.blocked[k * self.nx + i]

    def reach(self, start):
        seen = bytearray(self.nx * self.nz)
        i, k = self.ix(start[0]), self.iz(start[2])
        todo = deque([(i, k)])
        seen[k * self.nx + i] = 1
        while todo:
            i, k = todo.popleft()
            for di, dk in ((1, 0), (-1, 0), (0, 1), (0, -1)):
                ni, nk = i + di, k + dk
                if 0 <= ni < self.nx and 0 <= nk < self.nz:
                    c = nk * self.nx + ni
                    if not seen[c] and not self.blocked[c]:
                        seen[c] = 1
                        todo.append((ni, nk))
        return seen

    def reached(self, seen, p):
        return bool(seen[self.iz(p[2]) * self.nx + self.ix(p[0])])


def on_top_of_solid(arena, p):
    """A raised point stands on the top face of an upright solid, clear of its edges."""
    for s in arena.solids():
        if any(abs(a) > 1e-9 for a in (s.rotation[0], s.rotation[2])):
            continue
        lo, hi = s.bounds()
        if (abs(hi[1] - (p[1] - 0.1)) < 0.15 and lo[0] + AGENT_RADIUS < p[0] < hi[0] - AGENT_RADIUS
                and lo[2] + AGENT_RADIUS < p[2] < hi[2] - AGENT_RADIUS):
            return True
    return False


def disc(center, radius):
    """Floor points on a grid of a cell across a disc."""
    steps = int(radius / CELL)
    return [[center[0] + i * CELL, 0.1, center[2] + k * CELL] for i in range(-steps, steps + 1)
            for k in range(-steps, steps + 1) if (i * i + k * k) * CELL * CELL <= radius * radius]


def check(arena):
    problems = []
    open_grid = FloorGrid(arena, gates_closed=False)
    places = [("spawn", p) for t in (0, 1) for p, _ in arena.spawns[t]]
    places += [("bot spawn", p) for t in (0, 1) for p, _ in arena.ai_spawns[t]]
    places += [("patrol point", p) for p in arena.path_points]
    places += [("medkit", [p[0], p[1] - 0.4, p[2]]) for p in arena.medkits]
    from_team0 = open_grid.reach(arena.spawns[0][0][0])
    from_team1 = open_grid.reach(arena.spawns[1][0][0])
    for kind, p in places:
        if p[1] > 0.5:
            if not on_top_of_solid(arena, p):
                problems.append(f"{kind} {p} is not on top of a raised solid")
        elif not open_grid.free(p):
            problems.append(f"{kind} {p} is inside or against solid geometry")
        elif not (open_grid.reached(from_team0, p) and open_grid.reached(from_team1, p)):
            problems.append(f"{kind} {p} is not reached from both bases")
    for label, x0, x1, z0, z1 in arena.reserved:
        for s in arena.solids():
            lo, hi = s.bounds()
            if s.name != "Floor" and hi[1] > 0.4 and lo[0] < x1 and hi[0] > x0 and lo[2] < z1 and hi[2] > z0 \
                    and not s.name.startswith(("Wall", "Lintel")):
                problems.append(f"{s.name} stands in the space kept for the {label}")
    for p, radius in arena.clear_around:
        for q in disc(p, radius):
            if not open_grid.free(q) or not open_grid.reached(from_team1, q):
                problems.append(f"{q} within {radius} of {r3(p)} is not walkable floor reached from the bases")
                break
    if arena.gates:
        shut = FloorGrid(arena, gates_closed=True)
        seen = shut.reach(arena.spawns[0][0][0])
        if shut.reached(seen, arena.spawns[1][0][0]):
            problems.append("the bases are joined while the gates are shut")
        if any(shut.reached(seen, p) for p in arena.path_points if p[1] < 0.5):
            problems.append("a closed gate leaves team 0's base open")
    return problems


# --- output

def dump(obj, indent=0):
    """JSON with anything short on one line, so a scene reads one object per line."""
    flat = json.dumps(obj)
    if len(flat) + indent <= 100 or not isinstance(obj, (dict, list)) or not obj:
        return flat
    pad = " " * (indent + 2)
    if isinstance(obj, dict):
        items = [f"{pad}{json.dumps(k)}: {dump(v, indent + 2)}" for k, v in obj.items()]
        return "{\n" + ",\n".join(items) + "\n" + " " * indent + "}"
    items = [pad + dump(v, indent + 2) for v in obj]
    return "[\n" + ",\n".join(items) + "\n" + " " * indent + "]"


def main():
    arenas = [team_fight(), capture_the_flag(), robot_waves(), payload(), impostor()]
    failed = False
    for a in arenas:
        for p in check(a):
            print(f"{a.name}: {p}", file=sys.stderr)
            failed = True
    if failed:
        return 1
    for a in arenas:
        (SCENES / f"{a.name}.json").write_text(dump(a.scene()) + "\n")
        print(f"wrote scenes/{a.name}.json")
    template = TEMPLATES / f"{DANCE_BUTTON}.json"
    template.parent.mkdir(exist_ok=True)
    template.write_text(dump(dance_button_template()) + "\n")
    print(f"wrote templates/{DANCE_BUTTON}.json")
    return 0


if __name__ == "__main__":
    sys.exit(main())
