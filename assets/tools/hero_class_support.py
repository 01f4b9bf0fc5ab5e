"""The hero templates' class parts for the Medic, the Sniper and the Spy: the class
controllers with their numbers, the Medic's two heal beams and their team looks, the Spy's
knife zones and invisible looks, and the three classes' shots."""

from hero_rig import child, component, obj

TPS_WEAPON = "TPS/Hips/Spine/Spine1/Spine2/RightHand/Weapon"
FPS_GUN = "FPS/Weapon1/RightHand/Weapon/shotPointFPS"  # the second weapon's muzzle
MELEE_REACH = 2.0
KNIFE_RADIUS = 0.5


def become(template, class_type, **values):
    """The shared controller becomes the class's, with the class's values."""
    c = component(template, "CharacterControllerM")
    c["type"] = class_type
    c.update(values)
    return c


def add_child(template, path, node):
    parent = child(template, path) if path else template
    parent.setdefault("children", []).append(node)


def beam(node):
    node.setdefault("components", []).append(
        {"type": "BeamEffect", "width": 0.08, "growSeconds": 0.15, "fadeDelay": 0.2, "fadeSeconds": 0.3,
         "materials": ["Medic_Beam_Red"]})


def medic(template, weapons):
    beam(child(template, "FPS/Weapon0/RightHand/Weapon/beamOrigin"))
    beam(child(template, f"{TPS_WEAPON}/beamOrigin"))
    become(template, "MedicController", bullet2="template:Projectiles/MedicShot", shotPointFPS=FPS_GUN,
           medigunLineRender=["FPS/Weapon0/RightHand/Weapon/beamOrigin", f"{TPS_WEAPON}/beamOrigin"],
           medicGunRed=["Medic_Beam_Red"], medicGunBlue=["Medic_Beam_Blue"],
           timeShot=0.5, timeReload=1.5, timeFireDelay=0.0, clipBulletAmount=10,
           shootSound=["Medic_Beam", "Medic_Shot"], reloadSound=["", "Medic_Reload"])


def sniper(template, weapons):
    become(template, "SniperController", bulletPrefap="template:Projectiles/SniperShot",
           timeShot=1.5, timeFireDelay=0.0, shootSound=["Sniper_Shot"])


def knife(name, position):
    """A stab zone, closed until a stab opens it; the class arms its record."""
    return obj(name, position, tag="Bullet", active=False, components=[
        {"type": "SphereCollider", "radius": KNIFE_RADIUS, "isTrigger": True}, {"type": "Damage"}])


def spy(template, weapons):
    h = component(template, "CharacterController")["height"]
    # The first-person knife follows the view; the third-person one sits before the chest,
    # outside the swinging bones.
    add_child(template, "FPS/Weapon0", knife("KnifeFPS", (0, -0.3, 0.9)))
    add_child(template, "TPS", knife("KnifeTPS", (0, h * 0.65, 0.9)))
    c = become(template, "SpyController", bullet2="template:Projectiles/SpyShot", shotPointFPS=FPS_GUN,
               damageManager="TPS/KnifeTPS", knifeFPS="FPS/Weapon0/KnifeFPS", FPSSkin="FPS/Weapon0",
               throwMaterials=["Spy_Cloak", "Spy_CloakTrim"], botThrowMaterial="Spy_Invisible",
               timeShot=0.6, timeShot2=0.6, timeReload=1.5, timeFireDelay=0.0, clipBulletAmount=6,
               shootSound=["Spy_Stab", "Spy_Revolver"], reloadSound=["", "Spy_Reload"])
    c["distanceAttacks"][0] = MELEE_REACH


CLASSES = {"Medic": medic, "Sniper": sniper, "Spy": spy}


def shot(name, speed, life):
    """A straight shot with a flash where it leaves the gun."""
    return obj(name, tag="Bullet", components=[
        {"type": "SphereCollider", "radius": 0.05, "isTrigger": False}, {"type": "Damage"},
        {"type": "BulletController", "speed": speed, "timeLife": life, "timeVFX": 0.2, "timeTouchTakeDamage": 0.1,
         "hitPrefab": "template:Projectiles/Impact", "muzzlePrefab": "template:Projectiles/MuzzleFlash"}])


def templates():
    return [(f"Projectiles/{s['name']}.json", s)
            for s in (shot("MedicShot", 80.0, 3.0), shot("SniperShot", 200.0, 2.0), shot("SpyShot", 90.0, 3.0))]
