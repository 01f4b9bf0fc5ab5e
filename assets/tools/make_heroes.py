#!/usr/bin/env python3
"""Writes the nine hero templates (assets/templates/Characters/General/<Hero>.json) and
their showcase copies for the home turntable (Characters/Showcase/<Hero>.json).

All heroes share one rig: the root stands at the feet and carries the capsule mover; a
third-person model ("TPS") holds the skeleton the clips animate; a first-person root
("FPS") holds the camera mount and one arms-and-weapon child per weapon. What tells the
classes apart here is their build and which of them carry a second weapon; the class
values (speeds, damage, timings) are added to these files by the hero work.

Run from anywhere: python3 assets/tools/make_heroes.py
"""

import copy
import json
import sys
from pathlib import Path

sys.dont_write_bytecode = True  # no cache folder beside the assets
from make_arenas import dump, r3  # noqa: E402
from hero_rig import ROCKET_LIFT_RADIUS, child, component, obj  # noqa: E402
import hero_class_engineer  # noqa: E402
import hero_class_fighters  # noqa: E402
import hero_class_support  # noqa: E402

# Each family module gives its classes' controllers and zones (CLASSES: hero name ->
# function(template, weapons) that edits the hero template) and templates of its own
# (templates(): (path under templates/, template) pairs).
CLASS_FAMILIES = [hero_class_fighters, hero_class_engineer, hero_class_support]

TEMPLATES = Path(__file__).resolve().parent.parent / "templates" / "Characters" / "General"
BOT_TEMPLATES = TEMPLATES.parent / "Bot"
SHOWCASE_TEMPLATES = TEMPLATES.parent / "Showcase"

# Bot controller templates: "AIController" + mode (0, 1, 3), "AIController2" (the red
# team in robot waves) and "AIControllerMachine" (the robots). The brains that tell them
# apart come with the bots; each carries the shared base until then.
BOT_CONTROLLERS = ["AIController0", "AIController1", "AIController2", "AIController3", "AIControllerMachine"]


# The team-fight brain drives modes 0, 1 and 3 and the red team of robot waves until
# their own controllers come; the robots keep the shared base until the robot waves do.
BOT_BRAINS = {"AIControllerMachine": "AIControllerBase"}
HERO_MASK = 1 << 11
OBSTACLE_MASK = (1 << 9) | (1 << 10)  # Ground (the arena's solids) and Gate


def bot_controller(name):
    return {"name": name, "components": [
        # The controller object carries the bot's position to the other clients.
        {"type": "NetworkView", "synchronize": True, "observeTransform": True},
        {"type": "NavMeshAgent", "speed": 5.0, "acceleration": 20.0, "angularSpeed": 360.0,
         "stoppingDistance": 2.0, "radius": 0.4, "height": 2.0, "baseOffset": 0.0},
        {"type": "SphereCollider", "radius": 0.6, "isTrigger": True},
        {"type": "FieldOfView", "viewRadius": 30.0, "viewAngle": 140.0, "targetMask": HERO_MASK,
         "obstacleMask": OBSTACLE_MASK, "eyeHeight": 1.0, "enabled": False},
        # Aims at the middle of a hero's body (the rig is 2 units tall).
        {"type": "BotMovement", "aimHeight": 1.0, "enabled": False},
        {"type": "Bot_RPC_Helper"},
        {"type": BOT_BRAINS.get(name, "AIController")},
    ]}

LAYER_HERO = 11  # hero bodies and damage receivers

# Per class: maximum health, walking speed, base damage, attack range, damage type (3 fire,
# 1 burns the body on a kill), whether the HUD offers an ultimate, and a backpack.
CLASS_VALUES = {
    "Soldier": (200, 5.0, 20.0, 25.0, 0, True, True),
    "Heavy": (300, 4.0, 9.0, 20.0, 0, True, False),
    "Sniper": (125, 5.0, 45.0, 45.0, 0, True, False),
    "Spy": (125, 5.5, 40.0, 15.0, 0, True, False),
    "Demoman": (175, 5.0, 30.0, 25.0, 1, True, True),
    "Pyro": (175, 5.0, 4.0, 8.0, 3, True, True),
    "Engineer": (125, 5.0, 15.0, 20.0, 0, True, False),
    "Scout": (125, 6.5, 12.0, 15.0, 0, True, False),
    "Medic": (150, 5.2, 10.0, 20.0, 0, True, True),
}

# id order is fixed (stored profiles and the shop index by it).
# (name, capsule height, capsule radius, weapons); a weapon is what its first-person
# child aims from: "muzzle" (one), "muzzles" (two, fired in turn), "beam" or "melee".
HEROES = [
    ("Soldier", 2.0, 0.4, ["muzzle"]),
    ("Heavy", 2.1, 0.5, ["muzzles", "melee"]),
    ("Sniper", 2.0, 0.4, ["muzzle"]),
    ("Spy", 2.0, 0.4, ["melee", "muzzle"]),
    ("Demoman", 2.0, 0.4, ["muzzle"]),
    ("Pyro", 2.0, 0.4, ["muzzle"]),
    ("Engineer", 2.0, 0.4, ["melee", "muzzle"]),
    ("Scout", 1.9, 0.35, ["muzzle", "melee"]),
    ("Medic", 2.0, 0.4, ["beam", "muzzle"]),
]


def aim_points(kind, prefix, forward):
    """The points a weapon's shots (or beam) leave from."""
    if kind == "muzzle":
        return [obj(prefix, (0, 0.05, forward))]
    if kind == "muzzles":
        return [obj(prefix, (-0.12, 0.05, forward)), obj(prefix + "1", (0.12, 0.05, forward))]
    if kind == "beam":
        return [obj("beamOrigin", (0, 0.05, forward))]
    return []


def third_person_points(weapons, forward):
    """The weapon bone's points: the firearm's muzzle(s) first (the shots of every copy
    leave from there), then a beam's origin."""
    points = []
    for kind in ("muzzles", "muzzle"):
        if kind in weapons:
            points = aim_points(kind, "shootPoint", forward)
            break
    if "beam" in weapons:
        points += aim_points("beam", "", forward)
    return points


SPINE = "TPS/Hips/Spine"
TPS_WEAPON = "TPS/Hips/Spine/Spine1/Spine2/RightHand/Weapon"
GROUND_MASK = (1 << 0) | (1 << 9)  # Default and Ground


def aim_origins(weapons):
    """Per weapon, the third-person point the aim solver turns towards the target."""
    first = third_person_points(weapons, 0)
    muzzle = f"{TPS_WEAPON}/{first[0]['name']}" if first and first[0]["name"].startswith("shootPoint") else TPS_WEAPON
    return [muzzle if kind in ("muzzle", "muzzles") else TPS_WEAPON for kind in weapons]


def controller(name, weapons, reach):
    """The shared controller's wiring; the class values come with the hero classes."""
    points = [p["name"] for p in third_person_points(weapons, 0) if p["name"].startswith("shootPoint")]
    c = {"type": "CharacterControllerM",
         "shootPoints": [f"{TPS_WEAPON}/{p}" for p in points],
         "weapon": f"{TPS_WEAPON}/WeaponModel0",
         "weapons": [f"{TPS_WEAPON}/WeaponModel{i}" for i in range(len(weapons))],
         "FPSVisuals": [f"FPS/Weapon{i}" for i in range(len(weapons))],
         "FPSAnimators": [f"FPS/Weapon{i}" for i in range(len(weapons))],
         "distanceAttacks": [reach] * len(weapons),
         "origin": aim_origins(weapons),
         "valiVisuals": [f"TPS/Hips/Spine/Spine1/Vali{t}" for t in range(2)],
         "timeWaitUltimate": 30, "kazokick": f"{name}_Kazokick"}
    if weapons[0] in ("muzzle", "muzzles"):
        c["shotPointFPS"] = "FPS/Weapon0/RightHand/Weapon/shotPointFPS"
    if len(weapons) == 2:
        c["weaponIcons"] = [f"Sprites/weapons/{name}{i}" for i in range(2)]
    return c


def movement():
    return {"type": "CharacterMovement", "groundCheck": "groundCheck", "groundMask": GROUND_MASK,
            "gravity": -25.0, "groundDistance": 0.4, "jumpHeight": 5.0, "rotationSpeed": 0.25,
            "FPS": "FPS", "TPS": "TPS", "targetLook": "targetLook", "targetForLook": "FPS/targetForLook",
            "TPSAnimator": "TPS", "FPSAnimator": "FPS/Weapon0", "FPSMoment": "FPS/View"}


def mesh(name, team="Red", **shape):
    """A material set; `shape` ("box", "sphere", "capsule", "bones") with its `size` or
    `bones` is what the renderer draws for it."""
    return dict({"type": "MeshMaterials", "materials": [f"{name}_{team}"]}, **shape)


def bones(*entries):
    """A skeleton mesh: (bone path below the mesh's parent, radius) pairs, each drawn from
    the bone's parent to the bone."""
    return {"shape": "bones", "bones": [{"bone": path, "radius": r3([radius])[0]} for path, radius in entries]}


def box(x, y, z):
    return {"shape": "box", "size": r3([x, y, z])}


def body_bones(k):
    """The third-person figure: legs to the hips, the trunk up the spine, neck, head and arms."""
    spine2 = "Hips/Spine/Spine1/Spine2"
    return bones(("Hips", 0.13 * k), ("Hips/Spine", 0.2 * k), ("Hips/Spine/Spine1", 0.22 * k),
                 (spine2, 0.22 * k), (f"{spine2}/Neck", 0.08 * k), (f"{spine2}/Neck/Head", 0.1 * k),
                 (f"{spine2}/Neck/Head/helmetPos", 0.16 * k), (f"{spine2}/LeftHand", 0.06 * k),
                 (f"{spine2}/RightHand", 0.06 * k))


def skeleton(name, height, weapons):
    k = height / 2.0
    models = [obj(f"WeaponModel{i}", active=i == 0, components=[mesh(f"{name}_Weapon{i}", **box(0.08, 0.12, 0.5 * k))])
              for i in range(len(weapons))]
    weapon = obj("Weapon", (0, 0, 0.1 * k), children=third_person_points(weapons, 0.6 * k) + models)
    head = obj("Head", (0, 0.1 * k, 0), children=[obj("helmetPos", (0, 0.15 * k, 0))])
    spine2 = obj("Spine2", (0, 0.15 * k, 0), children=[
        obj("Neck", (0, 0.2 * k, 0), children=[head]),
        obj("LeftHand", (-0.25 * k, -0.1 * k, 0.35 * k)),
        obj("RightHand", (0.25 * k, -0.1 * k, 0.35 * k), children=[weapon]),
    ])
    backpack = [obj("Backpack", (0, 0.1 * k, -0.2 * k), components=[mesh(f"{name}_Backpack", **box(0.36, 0.44, 0.2))])] \
        if CLASS_VALUES[name][6] else []
    # The briefcase on the back, one per team it can belong to (shown while carried).
    valies = [obj(f"Vali{t}", (0, 0.05 * k, -0.3 * k), active=False,
                  components=[mesh("Briefcase", ["Red", "Blue"][t], **box(0.4, 0.3, 0.12))])
              for t in range(2)]
    spine1 = obj("Spine1", (0, 0.15 * k, 0), children=[spine2] + backpack + valies)
    fires = [obj(f"Fire{i}", (0.15 * (1 - 2 * i), 0, 0), active=False) for i in range(2)]
    hips = obj("Hips", (0, 1.0 * k, 0), children=[obj("Spine", (0, 0.1 * k, 0), children=[spine1])] + fires)
    animator = {"type": "Animator", "controller": f"animators/heroes/{name}_TPS.json", "applyRootMotion": False}
    solver = {"type": "TPSLookAt", "target": "targetLook", "aim": aim_origins(weapons)[0],
              "iterations": 10, "weight": 0.1, "boneTransforms": [SPINE, f"{SPINE}/Spine1", f"{SPINE}/Spine1/Spine2"]}
    body = obj("Body", components=[mesh(f"{name}_Body", **body_bones(k))])
    return obj("TPS", components=[animator, {"type": "AnimatorHelper"}, solver], children=[body, hips])


def first_person(name, height, weapons):
    arms = []
    for i, kind in enumerate(weapons):
        weapon = obj("Weapon", (0, 0, 0.15), children=aim_points(kind, "shotPointFPS", 0.5))
        animator = {"type": "Animator", "controller": f"animators/heroes/{name}_FPS{i}.json", "applyRootMotion": False}
        # The weapon in the right hand, low in the view (the arms would run from the eye).
        arms_mesh = mesh(f"{name}_Arms{i}", **bones((f"Weapon{i}/RightHand/Weapon", 0.05)))
        arms.append(obj(f"Weapon{i}", components=[animator, arms_mesh], active=i == 0, children=[
            obj("LeftHand", (-0.2, -0.25, 0.4)), obj("RightHand", (0.2, -0.25, 0.4), children=[weapon])]))
    # The walking bob moves the camera mount, not the pitch pivot that looking turns.
    bob = {"type": "Animator", "controller": "animators/heroes/View_V.json", "applyRootMotion": False}
    view = obj("View", components=[bob], children=[obj("camFPSPos")])
    return obj("FPS", (0, height - 0.3, 0), active=False,
               children=[view, obj("targetForLook", (0, 0, 20))] + arms)


def bar_widget(colour, fill):
    """A world-space bar image (units, not pixels)."""
    return [{"type": "RectTransform", "width": 1.2, "height": 0.15, "worldSpace": True},
            {"type": "Image", "colour": colour, "fillAmount": fill}]


def hero(name, height, radius, weapons):
    center = [0, height / 2, 0]
    capsule = {"center": r3(center), "radius": radius, "height": height}
    components = [
        dict({"type": "CharacterController"}, **capsule, stepOffset=0.4, slopeLimit=45.0, skinWidth=0.02),
        # The body collider bots use in place of the mover (off until a bot takes the hero).
        dict({"type": "CapsuleCollider"}, **capsule, direction=1, isTrigger=False, enabled=False),
        # Kinematic: whatever carries the hero (mover or bot controller) sets its pose.
        {"type": "Rigidbody", "mass": 70.0, "drag": 0.0, "angularDrag": 0.05, "useGravity": False,
         "isKinematic": True, "freezePosition": [False, False, False], "freezeRotation": [True, True, True]},
    ]
    receiver = {"type": "CapsuleCollider", "center": r3(center), "radius": radius + 0.05,
                "height": height + 0.05, "direction": 1, "isTrigger": True}
    health, speed, damage, reach, damage_type, ultimate, has_backpack = CLASS_VALUES[name]
    hero_id = [h[0] for h in HEROES].index(name)
    blue = lambda part: [f"{name}_{part}_Blue"]  # noqa: E731
    tps_weapon = "TPS/Hips/Spine/Spine1/Spine2/RightHand/Weapon"
    character = {
        "type": "Character", "heroID": hero_id, "heroName": name, "damageType": damage_type,
        "distanceActtack": reach, "hasUltimate": ultimate, "TPS": "TPS", "takeDamage": "DamageReceiver",
        "camFPSPos": "FPS/View/camFPSPos", "skinned": "TPS/Body", "blueTeamMats": blue("Body"),
        "FPSMesh": "FPS/Weapon0", "handBlue": blue("Arms0"),
        "weapon0": f"{tps_weapon}/WeaponModel0", "weapon0Materials": blue("Weapon0"),
        "heroAvatar": [f"Avatars/{name}_Red", f"Avatars/{name}_Blue"],
        "ultimateIcon": [f"Ultimates/{name}_Red", f"Ultimates/{name}_Blue"],
        "heroPic": [f"Heroes/{name}_Red", f"Heroes/{name}_Blue"], "heroClass": f"Classes/{name}",
        "audioClips": [f"{name}_Voice0", f"{name}_Voice1", f"{name}_Voice2"],
    }
    if has_backpack:
        character.update({"backpackMesh": "TPS/Hips/Spine/Spine1/Backpack", "backpackBlue": blue("Backpack")})
    if len(weapons) > 1:
        character.update({"FPSMesh2": "FPS/Weapon1", "handBlue2": blue("Arms1"),
                          "weapon1": f"{tps_weapon}/WeaponModel1", "weapon1Materials": blue("Weapon1")})
    # First, so every hero component finds the view in its awake. Hero views are spawned:
    # their ids come from the owner's range.
    # Observed values: the owner's look pitch, so every copy aims (and shoots) where the
    # owner aims; the current weapon and the invisibility, so a client that arrives later
    # shows and hits what the others do.
    components.insert(0, {"type": "NetworkView", "observedValues": 3})
    components += [
        {"type": "AudioSource", "volume": 1.0},
        {"type": "CharacterStat", "maxHealth": health, "speed": speed, "damage": damage,
         "helmetPos": "TPS/Hips/Spine/Spine1/Spine2/Neck/Head/helmetPos", "weapon": f"{tps_weapon}/WeaponModel0",
         "bone": "TPS/Hips"},
        {"type": "HealthController", "maxHealth": health, "HeadUI": "HeadUI", "effectSpeed": 0.005,
         "fires": ["TPS/Hips/Fire0", "TPS/Hips/Fire1"]},
        character,
        movement(),
        controller(name, weapons, reach),
        {"type": "HeroRPC_Functions"},
        # A bot's strafing and jumps; a bot set-up switches it on at the owning client.
        {"type": "AIRunAround", "speed": 3.0, "groundDistance": 0.1, "enabled": False},
    ]
    # Faces the arena camera; the fill takes the team's colour (red, blue).
    floating = {"type": "UIOnHealthController", "fillHealth": "HeadUI/Bar/Fill",
                "fillColor": [[0.9, 0.15, 0.15, 1.0], [0.15, 0.35, 0.9, 1.0]]}
    head_ui = obj("HeadUI", (0, height + 0.4, 0), components=[floating], children=[
        obj("Bar", components=bar_widget([0.1, 0.1, 0.1, 0.8], 1.0), children=[
            # Drawn back to front: the heal preview, the trailing loss, the health itself.
            obj("FillUp", components=bar_widget([0.3, 1.0, 0.3, 1.0], 0.0)),
            obj("FillDown", components=bar_widget([1.0, 0.9, 0.2, 1.0], 1.0)),
            obj("Fill", components=bar_widget([0.9, 0.15, 0.15, 1.0], 1.0)),
        ]),
        obj("Name", active=False, components=[
            {"type": "RectTransform", "width": 2.0, "height": 0.3, "worldSpace": True},
            {"type": "Text", "text": "", "colour": [1, 1, 1, 1], "fontSize": 24}]),
    ])
    children = [
        obj("groundCheck"),
        # Switched on by the owning client when the battle starts.
        obj("DamageReceiver", layer=LAYER_HERO, active=False,
            components=[receiver, {"type": "TakeDamage", "isTank": False}]),
        skeleton(name, height, weapons),
        first_person(name, height, weapons),
        obj("targetLook", (0, height - 0.3, 20)),
        head_ui,
    ]
    return {"name": name, "tag": "Player", "layer": LAYER_HERO, "components": components, "children": children}


ROBOT_TEMPLATES = TEMPLATES.parent / "Robot"
# The robots of the robot waves: a hero's build and weapons under a robot's control, which
# fires each gun from its own muzzle. (robot name, the hero it is built on)
ROBOTS = [("RobotSoldier", "Soldier"), ("RobotHeavy", "Heavy"), ("RobotDemoman", "Demoman")]


def robot(name, base):
    _, height, radius, weapons = next(h for h in HEROES if h[0] == base)
    t = hero(base, height, radius, weapons)
    t["name"] = name
    for c in t["components"]:
        if c["type"] == "Character":
            c["isROBOT"] = True
        if c["type"] == "CharacterControllerM":
            c["type"] = "RobotController"
            c["bulletPrefap"] = "template:Projectiles/Shot"
    return t


PROJECTILES = TEMPLATES.parent.parent / "Projectiles"
ITEMS = TEMPLATES.parent.parent / "Items"
CATALOGUE = TEMPLATES.parent.parent.parent / "config" / "catalogue.json"
BLAST_RADIUS = 3.0


def blast_zone(name, active=True):
    """A hit zone that hurts each damage receiver once, as it enters."""
    return obj(name, tag="Bullet", active=active, components=[
        {"type": "SphereCollider", "radius": BLAST_RADIUS, "isTrigger": True}, {"type": "Damage"}])


def projectiles():
    # The flying rocket carries its record on a child without a collider: only the blast
    # hurts, so a direct hit counts once.
    rocket = obj("Rocket", tag="Bullet", components=[
        {"type": "SphereCollider", "radius": 0.15, "isTrigger": False},
        {"type": "BulletController", "speed": 30.0, "timeLife": 5.0, "isRocket": True, "radius": ROCKET_LIFT_RADIUS,
         "timeVFX": 1.0, "hitPrefab": "template:Projectiles/RocketExplosion", "damageManager": "Charge"},
    ], children=[obj("Charge", components=[{"type": "Damage"}])])
    bullet = obj("Shot", tag="Bullet", components=[
        {"type": "SphereCollider", "radius": 0.05, "isTrigger": False}, {"type": "Damage"},
        {"type": "BulletController", "speed": 80.0, "timeLife": 5.0, "timeVFX": 1.0, "timeTouchTakeDamage": 0.1,
         "hitPrefab": "template:Projectiles/Impact"}])
    explosion = obj("RocketExplosion", children=[blast_zone("Blast")])
    impact = obj("Impact")
    nade = obj("Grenade", components=[
        {"type": "Rigidbody", "mass": 1.0, "drag": 0.1, "angularDrag": 0.5, "useGravity": True, "isKinematic": False},
        # Bounces off walls and allies; the trigger around it meets enemies.
        {"type": "SphereCollider", "radius": 0.15, "isTrigger": False, "bounciness": 0.6},
        {"type": "CapsuleCollider", "radius": 0.25, "height": 0.6, "direction": 2, "isTrigger": True},
        {"type": "DemomanNadeController", "force": 600.0, "explosion": "Explosion",
         "nade": "Nade", "damageManager": "Blast", "colliderDamage": "Blast"},
    ], children=[obj("Nade"), obj("Explosion", active=False), blast_zone("Blast", active=False)])
    ball = obj("Ball", components=[
        {"type": "Rigidbody", "mass": 1.0, "useGravity": False, "isKinematic": False},
        {"type": "SphereCollider", "radius": 0.1, "isTrigger": False}, {"type": "Bullet", "lifeTime": 3.0}])
    return [rocket, bullet, explosion, impact, nade, ball]


def showcase(template):
    """The hero's third-person model alone, for the home turntable: its animator plays the
    dances, and the showcase controller beside it carries the hero's numbers and answers
    the clips' events. Built from the finished template, so the numbers are the hero's."""
    tps = copy.deepcopy(child(template, "TPS"))
    tps["components"] = [c for c in tps["components"] if c["type"] not in ("AnimatorHelper", "TPSLookAt")]
    stat = component(template, "CharacterStat")
    shop = {"type": "HeroShopController", "speed": stat["speed"], "damage": stat["damage"],
            "maxHealth": stat["maxHealth"]}
    shop.update({key: stat[key] for key in ("weapon", "helmetPos", "defaultHelmet", "bone", "forNeedTurnOff")
                 if key in stat})
    tps["components"].append(shop)
    return {"name": template["name"], "children": [tps]}


def item(entry):
    """A helmet sits at the helmet point; a miscellaneous item carries bones named like
    the hero skeleton's, which its follower pairs with the wearer's."""
    name = entry["ItemId"]
    if entry["ItemClass"] == "helmet":
        return "Helmets", obj(name, components=[mesh(name, **box(0.38, 0.14, 0.38))])
    bones = obj("Hips", children=[obj("Spine", children=[obj("Spine1", children=[obj("Spine2")])])])
    follower = {"type": "AlignBones", "m_bone": "Hips", "mesh": "Mesh", "blues": [f"{name}_Blue"],
                "needTurnOff": name.endswith("_tank")}
    # Worn around the chest, on the bones the follower moves with the wearer's.
    worn = mesh(name, shape="bones", bones=[{"bone": "Hips/Spine/Spine1", "radius": 0.25}])
    return "Miscs", obj(name, components=[follower], children=[obj("Mesh", components=[worn]), bones])


def main():
    PROJECTILES.mkdir(parents=True, exist_ok=True)
    for p in projectiles():
        (PROJECTILES / f"{p['name']}.json").write_text(dump(p) + "\n")
        print(f"wrote templates/Projectiles/{p['name']}.json")
    for entry in json.loads(CATALOGUE.read_text())["Items"]:
        if entry["ItemClass"] not in ("helmet", "misc"):
            continue
        folder, template = item(entry)
        (ITEMS / folder).mkdir(parents=True, exist_ok=True)
        (ITEMS / folder / f"{entry['ItemId']}.json").write_text(dump(template) + "\n")
        print(f"wrote templates/Items/{folder}/{entry['ItemId']}.json")
    TEMPLATES.mkdir(parents=True, exist_ok=True)
    for name, height, radius, weapons in HEROES:
        template = hero(name, height, radius, weapons)
        for family in CLASS_FAMILIES:
            if name in family.CLASSES:
                family.CLASSES[name](template, weapons)
        (TEMPLATES / f"{name}.json").write_text(dump(template) + "\n")
        print(f"wrote templates/Characters/General/{name}.json")
        SHOWCASE_TEMPLATES.mkdir(parents=True, exist_ok=True)
        (SHOWCASE_TEMPLATES / f"{name}.json").write_text(dump(showcase(template)) + "\n")
        print(f"wrote templates/Characters/Showcase/{name}.json")
    root = TEMPLATES.parent.parent
    for family in CLASS_FAMILIES:
        for path, template in family.templates():
            (root / path).parent.mkdir(parents=True, exist_ok=True)
            (root / path).write_text(dump(template) + "\n")
            print(f"wrote templates/{path}")
    ROBOT_TEMPLATES.mkdir(parents=True, exist_ok=True)
    for name, base in ROBOTS:
        (ROBOT_TEMPLATES / f"{name}.json").write_text(dump(robot(name, base)) + "\n")
        print(f"wrote templates/Characters/Robot/{name}.json")
    BOT_TEMPLATES.mkdir(parents=True, exist_ok=True)
    for name in BOT_CONTROLLERS:
        (BOT_TEMPLATES / f"{name}.json").write_text(dump(bot_controller(name)) + "\n")
        print(f"wrote templates/Characters/Bot/{name}.json")
    return 0


if __name__ == "__main__":
    sys.exit(main())
