"""Building blocks of the hero templates, shared by make_heroes.py and the class families."""

from make_arenas import r3

# A rocket lifts its shooter only when it goes off this close (a rocket jump needs a blast
# at the feet, not one at the far end of a level shot).
ROCKET_LIFT_RADIUS = 3.0


def obj(name, position=(0, 0, 0), children=None, components=None, active=True, **extra):
    o = {"name": name}
    o.update(extra)
    if not active:
        o["active"] = False
    if any(position):
        o["position"] = r3(position)
    if components:
        o["components"] = components
    if children:
        o["children"] = children
    return o


def child(node, path):
    """The object at `path` ("TPS/Hips/...") under `node`; raises KeyError if missing."""
    for part in path.split("/"):
        node = next((c for c in node.get("children", []) if c["name"] == part), None)
        if node is None:
            raise KeyError(path)
    return node


def component(node, type_name):
    """The first component of `node` of that type; raises KeyError if missing."""
    for c in node.get("components", []):
        if c["type"] == type_name:
            return c
    raise KeyError(type_name)
