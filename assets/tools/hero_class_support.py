"""The hero templates' class parts for the Medic, the Sniper and the Spy."""

CLASSES = {}


def templates():
    return []
