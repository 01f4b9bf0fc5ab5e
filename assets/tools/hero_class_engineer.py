"""The hero templates' class parts for the Engineer and his sentry."""

CLASSES = {}


def templates():
    return []
