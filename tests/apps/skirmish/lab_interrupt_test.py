#!/usr/bin/env python3
"""Interrupts `skirmish lab` with SIGINT once a match is done: it exits 130 with a message
and its folder holds exactly the matches that finished.

Usage: lab_interrupt_test.py SKIRMISH_EXECUTABLE
"""

import json
import os
import re
import signal
import subprocess
import sys
import tempfile

MATCHES = 30
DONE = re.compile(rb"(\d+)/%d matches" % MATCHES)


def main():
    exe = sys.argv[1]
    with tempfile.TemporaryDirectory() as out:
        env = dict(os.environ, SKIRMISH_LOG_LEVEL="warn")
        lab = subprocess.Popen([exe, "lab", "--matches", str(MATCHES), "--jobs", "2", "--match-time", "5",
                                "--out", out], env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        seen = b""
        while not any(int(n) > 0 for n in DONE.findall(seen)):
            chunk = os.read(lab.stderr.fileno(), 4096)
            if not chunk:
                sys.exit(f"skirmish lab ended before a match was done:\n{seen.decode()}")
            seen += chunk
        lab.send_signal(signal.SIGINT)
        stdout, rest = lab.communicate(timeout=300)
        errors = (seen + rest).decode()
        if lab.returncode != 130:
            sys.exit(f"an interrupted lab exited {lab.returncode}:\n{errors}")
        if "interrupted" not in errors:
            sys.exit(f"no message for the interruption:\n{errors}")
        with open(os.path.join(out, "summary.json")) as f:
            finished = json.load(f)["matches"]
        with open(os.path.join(out, "matches.csv")) as f:
            rows = len(f.readlines()) - 1
        with open(os.path.join(out, "reports.jsonl")) as f:
            reports = len(f.readlines())
        if not 0 < finished < MATCHES or rows != 10 * finished or reports != finished:
            sys.exit(f"{finished} matches summarised, {rows} rows, {reports} reports:\n{errors}")


if __name__ == "__main__":
    main()
