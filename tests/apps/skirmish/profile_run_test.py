#!/usr/bin/env python3
"""Signs a new player in on a profile with `skirmish run`, signs in again on that profile,
and reads the account back with `skirmish admin`: both runs land on the home scene with
one account, which lives in the newest project with the five keys of its player data.

Usage: profile_run_test.py SKIRMISH_EXECUTABLE
"""

import json
import os
import re
import subprocess
import sys
import tempfile

RUN_LINE = re.compile(r"^scene (\d+) '(\w+)': .*; account (\S+), coins (\d+), diamonds (\d+)$")


def skirmish(exe, env, *args):
    done = subprocess.run([exe, *args], env=env, capture_output=True, text=True, timeout=120)
    if done.returncode != 0:
        sys.exit(f"skirmish {' '.join(args)} exited {done.returncode}:\n{done.stderr}")
    return done.stdout


def run_line(text):
    match = RUN_LINE.match(text.strip())
    if not match:
        sys.exit(f"unexpected run line: {text!r}")
    return match.groups()


def main():
    exe = sys.argv[1]
    with tempfile.TemporaryDirectory() as data:
        env = dict(os.environ, SKIRMISH_DATA=data)
        first = run_line(skirmish(exe, env, "--profile", "p", "--name", "Ana", "run", "--scene", "0", "--frames", "900"))
        second = run_line(skirmish(exe, env, "--profile", "p", "run", "--scene", "0", "--frames", "900"))
        shown = json.loads(
            skirmish(exe, env, "admin", "--store", os.path.join(data, "p", "backend.sqlite"), "--json", "player", "show",
                     "Ana"))
    problems = []
    for name, line in (("first", first), ("second", second)):
        if line[:2] != ("1", "Home"):
            problems.append(f"the {name} run ended in scene {line[0]} '{line[1]}', not 1 'Home'")
    if first[2] != second[2] or first[2] == "(none)":
        problems.append(f"the runs signed in as {first[2]} and {second[2]}")
    if shown.get("account_id") != first[2]:
        problems.append(f"admin shows account {shown.get('account_id')}, the runs {first[2]}")
    if shown.get("project") != "skirmish-newest":
        problems.append(f"the account is in project {shown.get('project')}")
    keys = sorted(shown.get("player_data", {}))
    if keys != ["character_use", "day_last", "helmet_last", "match_list", "misc_last"]:
        problems.append(f"player data keys {keys}")
    if problems:
        sys.exit("\n".join(problems))


if __name__ == "__main__":
    main()
