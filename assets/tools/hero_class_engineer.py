"""The hero templates' class parts for the Engineer and his sentry."""

from hero_rig import child, component, obj

TPS_WEAPON = "TPS/Hips/Spine/Spine1/Spine2/RightHand/Weapon"
FPS_WRENCH = "FPS/Weapon0/RightHand/Weapon"
FPS_GUN = "FPS/Weapon1/RightHand/Weapon"
SENTRY = "Characters/Robot/EngineerTurret"
SHOT = "Projectiles/EngineerShot"
# The gun's and the sentry's shot.
SHOT_SPEED = 70.0

# The wrench's timings and the gun's: a swing every 0.6 s whose hit box stays open for
# timeSwing - 0.1 s, a shot every 0.3 s from a clip of six.
ENGINEER_VALUES = {
    "timeShot": 0.6, "timeSwing": 0.5, "timeShot2": 0.3, "timeReload": 1.5, "timeFireDelay": 0.0,
    "clipBulletAmount": 6, "shootSound": ["Engineer_Wrench", "Engineer_Shotgun"],
    "reloadSound": ["", "Engineer_Reload"],
}

# The sentry: its health, one shot's damage, how fast the head turns (three times as fast
# on a target), how far it sees, and its two muzzles, fired in turn.
SENTRY_VALUES = {"maxHealth": 150, "damage": 8.0, "speedRotate": 120.0, "radius": 15.0}
STAGES = 6  # 0 the kit .. 5 the finished sentry
HIT_BOX = {"center": [0.0, 0.42, 0.0], "size": [1.0, 1.4, 1.0]}  # the sentry stands 0.28 above the ground


def wrench_zone(name, position, size, active=False):
    """A swing's hit box: hits each receiver once as it enters, and repairs (canFix)."""
    return obj(name, position, tag="Bullet", active=active, components=[
        {"type": "BoxCollider", "size": size, "isTrigger": True},
        {"type": "Damage", "canFix": True}])


def engineer(template, weapons):
    del weapons  # wrench (melee) and gun (muzzle), as the hero list gives them
    control = component(template, "CharacterControllerM")
    control.update(ENGINEER_VALUES)
    control.update({
        "type": "EngineerController",
        "shotPointFPS": f"{FPS_GUN}/shotPointFPS",
        "damageManager": f"{TPS_WEAPON}/WrenchZone", "damageManagerFPS": f"{FPS_WRENCH}/WrenchFPS",
        "wrenchFPS": f"{FPS_WRENCH}/WrenchFPS", "bullet2": f"template:{SHOT}",
    })
    # Reaches a sentry's hit box from a step away, low enough for the kit on the floor.
    child(template, TPS_WEAPON)["children"].append(wrench_zone("WrenchZone", (0, -0.2, 0.5), [0.8, 1.2, 1.4]))
    child(template, FPS_WRENCH).setdefault("children", []).append(
        wrench_zone("WrenchFPS", (0, 0, 0.9), [1.0, 1.6, 1.6]))


CLASSES = {"Engineer": engineer}


def mesh(name, size):
    return {"type": "MeshMaterials", "materials": [f"EngineerTurret_{name}_Red"], "shape": "box", "size": size}


def sentry():
    from make_heroes import bar_widget  # the heroes' overhead bar

    # Each build stage stands a little taller, from the kit on the floor to the finished base.
    stages = [obj(f"Stage{i}", (0, -0.28, 0), active=i == 0, components=[mesh(f"Stage{i}", [0.7, 0.3 + 0.1 * i, 0.7])])
              for i in range(STAGES)]
    gun = obj("Gun", components=[mesh("Gun", [0.3, 0.25, 0.7])], children=[
        obj("Barrel", (0, 0, 0.3)),
        obj("shootPoint0", (-0.1, 0, 0.6)), obj("shootPoint1", (0.1, 0, 0.6))])
    aiming = obj("Sentry", (0, 0.5, 0), components=[
        {"type": "Animator", "controller": "animators/heroes/EngineerTurret_Gun.json", "applyRootMotion": False},
        {"type": "SphereCollider", "radius": SENTRY_VALUES["radius"], "isTrigger": True},
        # Switched on when the build completes.
        {"type": "EngineerTurretController", "enabled": False, "topTurret": "Sentry/Head",
         "speedRotate": SENTRY_VALUES["speedRotate"], "sphereCollider": "Sentry", "gunAnimator": "Sentry",
         "shootPoints": ["Sentry/Head/Gun/shootPoint0", "Sentry/Head/Gun/shootPoint1"],
         "bulletPrefap": f"template:{SHOT}", "damage": SENTRY_VALUES["damage"],
         "turretHealthController": ".", "audioSource": ".", "shootSound": "EngineerTurret_Shoot"},
    ], children=[obj("Head", (0, 0.35, 0), children=[gun])])
    head_ui = obj("HeadUI", (0, 1.6, 0), children=[
        obj("Bar", components=bar_widget([0.1, 0.1, 0.1, 0.8], 0.0), children=[
            obj("FillUp", components=bar_widget([0.3, 1.0, 0.3, 1.0], 0.0)),
            obj("FillDown", components=bar_widget([1.0, 0.9, 0.2, 1.0], 0.0)),
            obj("Fill", components=bar_widget([0.9, 0.15, 0.15, 1.0], 0.0))])])
    fires = [obj(f"Fire{i}", (0.2 * (1 - 2 * i), 0.6, 0), active=False) for i in range(2)]
    health = {"type": "TurretHealthController", "maxHealth": SENTRY_VALUES["maxHealth"], "HeadUI": "HeadUI",
              "effectSpeed": 0.005, "fires": ["Fire0", "Fire1"], "turretController": "Sentry",
              "components": [f"Stages/Stage{i}" for i in range(STAGES)], "boxColliders": ["."],
              "mesh": "Sentry/Head/Gun", "mesh1": "Stages/Stage5", "mesh2": "Stages/Stage0",
              "blueTeam": "EngineerTurret_Gun_Blue", "matMesh1": ["EngineerTurret_Stage5_Blue"],
              "matMesh2": ["EngineerTurret_Stage0_Blue"], "takeDamage": "."}
    return {"name": "EngineerTurret", "tag": "Turret", "layer": 11, "components": [
        # The head's yaw is the one observed value; the sentry itself never moves.
        {"type": "NetworkView", "observedValues": 1, "observeTransform": False},
        {"type": "TurretRPC_Functions"},
        {"type": "AudioSource", "volume": 1.0},
        dict({"type": "BoxCollider", "isTrigger": True}, **HIT_BOX),
        # Before the receiver, so each hit knows what struck it.
        health,
        # Switched on by the owning client when the sentry is set up.
        {"type": "TakeDamage", "isTank": False, "enabled": False},
    ], "children": [obj("Stages", children=stages), aiming, head_ui] + fires}


def shot():
    return obj("EngineerShot", tag="Bullet", components=[
        {"type": "SphereCollider", "radius": 0.05, "isTrigger": False}, {"type": "Damage"},
        {"type": "BulletController", "speed": SHOT_SPEED, "timeLife": 3.0, "timeVFX": 1.0,
         "timeTouchTakeDamage": 0.1, "hitPrefab": "template:Projectiles/Impact"}])


def templates():
    return [(f"{SENTRY}.json", sentry()), (f"{SHOT}.json", shot())]
