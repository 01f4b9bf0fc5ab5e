"""The hero templates' class parts for Scout, Soldier, Pyro, Demoman and Heavy."""

CLASSES = {}


def templates():
    return []
