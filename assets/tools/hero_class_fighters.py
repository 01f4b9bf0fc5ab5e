"""The hero templates' class parts for Scout, Soldier, Pyro, Demoman and Heavy: the class
controller with its numbers, the fist and flame hit zones, the looping weapon sounds, and
the shots that carry a muzzle flash."""

from hero_rig import ROCKET_LIFT_RADIUS, child, component, obj

FPS_MUZZLES = "FPS/Weapon0/RightHand/Weapon"
MELEE_REACH = 2.0
FIST_RADIUS = 0.6
FLAME_RADIUS = 0.6
FLAME_LENGTH = 7.0


def zone(name, tag, position, collider):
    """A hit zone, closed until its weapon opens it; its record is armed by the class."""
    return obj(name, position, tag=tag, active=False,
               components=[dict(collider, isTrigger=True), {"type": "Damage"}])


def fist(name, position):
    return zone(name, "Bullet", position, {"type": "SphereCollider", "radius": FIST_RADIUS})


def flame(name, position):
    # A cone of fire is a capsule along the aim, starting just ahead of the nozzle.
    return zone(name, "ThrowFire", (position[0], position[1], position[2] + FLAME_LENGTH / 2 + 0.5),
                {"type": "CapsuleCollider", "radius": FLAME_RADIUS, "height": FLAME_LENGTH, "direction": 2})


def add_child(template, path, node):
    parent = child(template, path) if path else template
    parent.setdefault("children", []).append(node)


def body_height(template):
    return component(template, "CharacterController")["height"]


def become(template, class_type, **values):
    """The shared controller becomes the class's, with the class's values."""
    c = component(template, "CharacterControllerM")
    c["type"] = class_type
    c.update(values)
    return c


def looping_sound(template, clip):
    component(template, "AudioSource").update({"clip": clip, "loop": True})


def fists(template):
    """First-person fists on the arms of weapon 1 (they follow the view), third-person ones
    in front of the chest, outside the swinging bones."""
    h = body_height(template)
    add_child(template, "FPS/Weapon1", fist("FistFPS", (0, -0.3, 0.9)))
    add_child(template, "TPS", fist("FistTPS", (0, h * 0.65, 0.9)))
    return {"fistDamageFPS": "FPS/Weapon1/FistFPS", "fistDamageTPS": "TPS/FistTPS"}


def reach(template, melee_slot):
    c = component(template, "CharacterControllerM")
    c["distanceAttacks"][melee_slot] = MELEE_REACH


def scout(template, weapons):
    reach(template, 1)
    become(template, "ScoutController", bulletPrefap="template:Projectiles/GunShot",
           timeShot=0.3, timeShoot2=0.6, timeReload=1.2, timeFireDelay=0.0, clipBulletAmount=6,
           shootSound=["Scout_Shot", "Scout_Punch"], reloadSound=["Scout_Reload"], **fists(template))


def soldier(template, weapons):
    become(template, "SoldierController", bulletPrefap="template:Projectiles/SoldierRocket",
           timeShot=0.8, timeReload=1.5, timeFireDelay=0.0, clipBulletAmount=4,
           shootSound=["Soldier_Rocket"], reloadSound=["Soldier_Reload"])


def pyro(template, weapons):
    h = body_height(template)
    add_child(template, "FPS/Weapon0", flame("FlameFPS", (0, -0.2, 0)))
    add_child(template, "TPS", flame("FlameTPS", (0, h - 0.5, 0)))
    looping_sound(template, "Pyro_Flame")
    become(template, "PyroController", bulletFPS="FPS/Weapon0/FlameFPS", bulletTPS="TPS/FlameTPS",
           timeFireDelay=0.0, shootSound=["Pyro_FlameBurst"])


def demoman(template, weapons):
    become(template, "DemomanController", bulletPrefap="template:Projectiles/Grenade",
           timeShot=0.9, timeReload=1.8, timeFireDelay=0.0, clipBulletAmount=4,
           shootSound=["Demoman_Nade"], reloadSound=["Demoman_Reload"])


def heavy(template, weapons):
    reach(template, 1)
    looping_sound(template, "Heavy_Minigun")
    become(template, "HeavyController", bulletPrefap="template:Projectiles/GunShot",
           shotPointsFPS=[f"{FPS_MUZZLES}/shotPointFPS", f"{FPS_MUZZLES}/shotPointFPS1"],
           spin="Heavy_SpinUp", end="Heavy_SpinDown",
           timeShot=0.15, timeShoot2=0.8, timeFireDelay=0.3,
           shootSound=["Heavy_Shot", "Heavy_Punch"], **fists(template))


CLASSES = {"Scout": scout, "Soldier": soldier, "Pyro": pyro, "Demoman": demoman, "Heavy": heavy}


def muzzle_flash():
    return obj("MuzzleFlash")


def gun_shot():
    """The Scout's and the Heavy's straight shot; it flashes where it leaves the gun when
    the gun asks for a flash."""
    return obj("GunShot", tag="Bullet", components=[
        {"type": "SphereCollider", "radius": 0.1, "isTrigger": False}, {"type": "Damage"},
        {"type": "BulletController", "speed": 80.0, "timeLife": 3.0, "timeVFX": 0.2, "timeTouchTakeDamage": 0.1,
         "hitPrefab": "template:Projectiles/Impact", "muzzlePrefab": "template:Projectiles/MuzzleFlash"}])


def soldier_rocket():
    """The rocket (its record on a child without a collider, so only the blast hurts), with
    a flash where it leaves the launcher."""
    return obj("SoldierRocket", tag="Bullet", components=[
        {"type": "SphereCollider", "radius": 0.15, "isTrigger": False},
        {"type": "BulletController", "speed": 30.0, "timeLife": 5.0, "isRocket": True, "radius": ROCKET_LIFT_RADIUS,
         "timeVFX": 1.0, "hitPrefab": "template:Projectiles/RocketExplosion",
         "muzzlePrefab": "template:Projectiles/MuzzleFlash", "damageManager": "Charge"},
    ], children=[obj("Charge", components=[{"type": "Damage"}])])


def templates():
    return [(f"Projectiles/{t['name']}.json", t) for t in (muzzle_flash(), gun_shot(), soldier_rocket())]
