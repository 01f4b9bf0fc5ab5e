#!/usr/bin/env python3
"""scripts/check_includes on small trees: what crosses the order of folders, and what does not."""

import subprocess
import sys
import tempfile
import textwrap
import unittest
from pathlib import Path

CHECK = Path(__file__).resolve().parents[2] / "scripts" / "check_includes"

ROOT_LISTS = """\
set(SKIRMISH_FOLDERS
  common
  platform/engine
  platform/physics
  frontend
  heroes
  match
  apps/skirmish)
"""


def run(files):
    with tempfile.TemporaryDirectory() as root:
        tree = {"CMakeLists.txt": ROOT_LISTS, **files}
        for name, text in tree.items():
            path = Path(root) / name
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_text(textwrap.dedent(text))
        done = subprocess.run([sys.executable, str(CHECK), root], capture_output=True, text=True)
        return done.returncode, done.stdout.splitlines()


class CheckIncludes(unittest.TestCase):
    def test_includes_against_the_order_are_named_by_file_and_line(self):
        cases = [
            ("heroes/hero.cpp", '#include "heroes/hero.h"\n#include "match/arena.h"\n', "heroes/hero.cpp:2:"),
            ("platform/engine/world.h", '#pragma once\n#include "heroes/hero.h"\n', "platform/engine/world.h:2:"),
            ("common/types.h", '  #  include "platform/engine.h"\n', "common/types.h:1:"),
            ("frontend/home.cpp", '#include "apps/skirmish/setup.h"\n', "frontend/home.cpp:1:"),
        ]
        for name, text, where in cases:
            with self.subTest(name):
                code, lines = run({name: text})
                self.assertEqual(code, 1)
                self.assertEqual(len(lines), 1, lines)
                self.assertTrue(lines[0].startswith(where), lines)

    def test_includes_along_the_order_pass(self):
        code, lines = run({
            "match/arena.cpp": '#include <vector>\n#include "common/types.h"\n#include "platform/engine.h"\n'
                               '#include "frontend/home.h"\n#include "heroes/hero.h"\n#include "match/arena.h"\n'
                               '#include "gtest/gtest.h"\n',
            # within platform/ any sub-folder may include another
            "platform/engine/world.cpp": '#include "platform/physics/body.h"\n',
            "apps/skirmish/main.cpp": '#include "match/arena.h"\n',
        })
        self.assertEqual((code, lines), (0, []))

    def test_links_against_the_order_are_named_by_file_and_line(self):
        code, lines = run({
            "heroes/CMakeLists.txt": """\
                skirmish_library(skirmish_heroes
                  SOURCES hero.cpp
                  DEPS skirmish_engine  # not skirmish_match
                       skirmish_match)
                """,
            "match/CMakeLists.txt": "skirmish_library(skirmish_match SOURCES a.cpp DEPS skirmish_heroes)\n",
            "platform/engine/CMakeLists.txt": "skirmish_library(skirmish_engine SOURCES w.cpp)\nskirmish_warnings(x)\n",
        })
        self.assertEqual(code, 1)
        self.assertEqual(len(lines), 1, lines)
        self.assertTrue(lines[0].startswith("heroes/CMakeLists.txt:4:"), lines)
        self.assertIn("skirmish_match", lines[0])


if __name__ == "__main__":
    unittest.main()
